// A scripted scanner, installed in the Wine prefix while it lives. It holds the library to the TWAIN state machine, and
// fails the test if anything is left open.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "support/pictures.h"
#include "twain/protocol.h"

namespace mivo::test {

enum class TwainManager { Scripted, Wines, Missing };

class Scanner {
public:
    struct Page {
        Image image;
        int pixelType = TwainPixelRgb;  // grey and palette pages have 8 bits and send the red channel, black and
                                        // white ones 1 bit, which is 1 where the picture is not black
        int planes = 0;                 // 0 for chunky
        twain::PaletteType paletteType = twain::PaletteType::Rgb;  // entry i is sent as (i, 1, 2)
    };

    explicit Scanner(TwainManager manager = TwainManager::Scripted);
    Scanner(const Scanner&) = delete;
    ~Scanner();

    // Makes an operation fail from now on.
    void Refuse(twain::Data data, twain::Message message, int condition);

    twain::Result Handle(const twain::Identity* origin, twain::Data data, twain::Message message, void* argument);

    // Each is one press of the dialog's button. After the last, the user closes the dialog.
    std::deque<std::deque<Page>> batches;

    // Sees every operation first, and may answer it.
    std::function<std::optional<twain::Result>(twain::Data, twain::Message, void*)> intercept;

    // May spoil what the scanner has answered.
    std::function<void(twain::Data, void*)> tamper;

    // A source that cannot hide its dialog: enabled without it, it shows it all the same and answers TWRC_CHECKSTATUS.
    bool dialogAlways = false;

    // Every operation but the status requests, in the order in which they came.
    std::vector<std::pair<twain::Data, twain::Message>> operations;

    std::vector<std::pair<twain::Cap, uint32_t>> settings;
    twain::ImageLayout layout{};
    twain::Identity application{};  // as the library last named itself
    std::string opened;
    bool dialogShown = false;

private:
    twain::Result Step(int from, int to);
    twain::Result EnableOrDisable(twain::Message message, const twain::UserInterface& request);
    twain::Result Identify(twain::Message message, twain::Identity& identity);
    twain::Result Negotiate(twain::Message message, twain::Capability& capability);
    twain::Result Signal(twain::Event& event);
    twain::Result EndTransfer(twain::Message message, twain::PendingXfers& pending);
    twain::Result Transfer(twain::Data data, void* argument);
    twain::Result SendStrip(twain::ImageMemXfer& strip);

    int state_;
    int restingState_;
    int nextSource_ = 0;
    int rowsSent_ = 0;
    int condition_ = 0;
    std::map<std::pair<twain::Data, twain::Message>, int> refusals_;
};

}  // namespace mivo::test
