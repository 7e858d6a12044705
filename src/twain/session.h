// The states of a TWAIN session. Each is an owner, so the session steps back down on every path.
#pragma once

#include <optional>

#include "core/scope.h"
#include "twain/protocol.h"

namespace mivo::twain {

// What it means when the manager fails to name the next source.
enum class BrokenList { Fails, Ends };

// State 3: the data source manager, loaded and open.
class Manager : Pinned {
public:
    Manager(HWND window, const TwainProperties& properties);
    ~Manager();

    HWND Window() const { return window_; }

    // To the manager itself when there is no source.
    Result Send(Data data, Message message, void* argument, Identity* source = nullptr);

    // The status code for the condition in which the last operation failed.
    int LastError();

    // Whether the result is Success. If not, the condition is fetched, which clears it.
    bool Succeeded(Result result);

    // Throws that condition's code.
    void Expect(Result result);

    // Calls visit(identity) for each source in turn while it returns true. False when the list runs out.
    bool WalkSources(FunctionRef<bool(Identity&)> visit, BrokenList broken = BrokenList::Fails);

private:
    HWND window_;
    UniqueHandle<HMODULE, FreeLibrary> library_;
    Entry entry_;
    Identity application_;
};

// State 4: the source that the properties name, open.
class Source : Pinned {
public:
    Source(Manager& manager, const TwainProperties& properties, BrokenList broken);
    ~Source() { manager_.Succeeded(manager_.Send(Data::Identity, Message::CloseDs, &identity_)); }

    Manager& Owner() const { return manager_; }

    Result Send(Data data, Message message, void* argument) {
        return manager_.Send(data, message, argument, &identity_);
    }
    void Demand(Data data, Message message, void* argument) { manager_.Expect(Send(data, message, argument)); }
    bool Try(Data data, Message message, void* argument) { return manager_.Succeeded(Send(data, message, argument)); }

    // Whether the source takes the value, perhaps rounded.
    bool SetOneValue(Cap cap, ItemType type, int value);
    std::optional<int> CurrentValue(Cap cap);

    // Whether the properties name a frame and the source takes it, perhaps rounded.
    bool SetImageLayout(const TwainProperties& properties);

private:
    // Whether the source takes what is set, perhaps rounded.
    bool TrySet(Data data, void* argument);

    Manager& manager_;
    Identity identity_{};
};

// State 5: the source enabled, with or without its dialog. A source that cannot hide its dialog shows it and answers
// TWRC_CHECKSTATUS, which enables it all the same.
class EnabledSource : Pinned {
public:
    EnabledSource(Source& source, bool showDialog)
        : source_(source), interface_{showDialog, false, source.Owner().Window()} {
        const Result result = source.Send(Data::UserInterface, Message::EnableDs, &interface_);
        if (result != Result::CheckStatus) source.Owner().Expect(result);
    }
    ~EnabledSource() { source_.Try(Data::UserInterface, Message::DisableDs, &interface_); }

private:
    Source& source_;
    UserInterface interface_;
};

inline constexpr int kTwipsPerInch = 1440;

// What MV_TwainSetProps has kept.
const TwainProperties& StoredProperties();

}  // namespace mivo::twain
