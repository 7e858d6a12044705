// The little of the published TWAIN 1.x standard that the library speaks.
#pragma once

#include <cstdint>

#include "mivo.h"

namespace mivo::twain {

enum class Group : uint32_t { Control = 1, Image = 2 };

// The data types from ImageInfo on belong to the image group.
enum class Data : uint16_t {
    Capability = 1,
    Event = 2,
    Identity = 3,
    Parent = 4,
    PendingXfers = 5,
    SetupMemXfer = 6,
    Status = 8,
    UserInterface = 9,
    ImageInfo = 0x101,
    ImageLayout = 0x102,
    ImageMemXfer = 0x103,
    ImageNativeXfer = 0x104,
    Palette8 = 0x10A,
};

// XferReady and CloseDsReq travel the other way: the source puts them into Event::message while it
// handles ProcessEvent.
enum class Message : uint16_t {
    None = 0,
    Get = 1,
    GetCurrent = 2,
    GetDefault = 3,
    GetFirst = 4,
    GetNext = 5,
    Set = 6,
    Reset = 7,
    XferReady = 0x101,
    CloseDsReq = 0x102,
    OpenDsm = 0x301,
    CloseDsm = 0x302,
    OpenDs = 0x401,
    CloseDs = 0x402,
    UserSelect = 0x403,
    DisableDs = 0x501,
    EnableDs = 0x502,
    ProcessEvent = 0x601,
    EndXfer = 0x701,
};

// The values follow from the order, Success being 0 and EndOfList 7, and must match what the entry
// point returns.
enum class Result : uint16_t { Success, Failure, CheckStatus, Cancel, DsEvent, NotDsEvent, XferDone, EndOfList };

enum class Condition : uint16_t {
    LowMemory = 2,
    NoDs = 3,
    MaxConnections = 4,
    OperationError = 5,
    BadCap = 6,
    BadProtocol = 9,
    BadValue = 10,
    SeqError = 11,
    BadDest = 12,
};

enum class Cap : uint16_t {
    XferCount = 1,
    PixelType = 0x101,
    XferMech = 0x103,
    Indicators = 0x100B,
    XResolution = 0x1118,
    YResolution = 0x1119,
    BitDepth = 0x112B,
};

enum class Container : uint16_t { Enumeration = 4, OneValue = 5, DontCare = 0xFFFF };
// CurrentItem uses these values as indexes into its table of item sizes and takes Fix32 as the
// last, so a new type must extend both.
enum class ItemType : uint16_t { Int8, Int16, Int32, UInt8, UInt16, UInt32, Bool, Fix32 };
enum class PaletteType : uint16_t { Rgb, Gray, Cmy };

inline constexpr int kXferNative = 0;
inline constexpr int kXferMemory = 2;
// TWMF_APPOWNS (1) and TWMF_POINTER (8): the application owns the buffer and passes it as a plain
// pointer.
inline constexpr uint32_t kAppOwnsPointer = 9;
inline constexpr uint32_t kDontCare = 0xFFFFFFFF;

using String = char[34];

#pragma pack(push, 2)

// Packing to 2 bytes puts supportedGroups at offset 50. Natural alignment would move it to 52, and
// the manager would read the wrong fields.
struct Identity {
    uint32_t id;
    uint16_t versionMajor, versionMinor, language, country;
    String info;
    uint16_t protocolMajor, protocolMinor;
    uint32_t supportedGroups;
    String manufacturer, productFamily, productName;
};

struct Status {
    Condition condition;
    uint16_t reserved;
};

// The container is a global memory handle that the application frees in both directions: the one
// it fills to set a value, and the one a source returns.
struct Capability {
    Cap cap;
    Container kind;
    HGLOBAL container;
};

struct OneValue {
    ItemType type;
    uint32_t item;
};

// The items follow.
struct Enumeration {
    ItemType type;
    uint32_t count, currentIndex, defaultIndex;
};

struct UserInterface {
    uint16_t show, modal;
    HWND parent;
};

struct Event {
    MSG* event;
    Message message;
};

struct PendingXfers {
    uint16_t count;
    uint32_t reserved;
};

struct SetupMemXfer {
    uint32_t minimum, maximum, preferred;
};

// The value is whole + fraction / 65536, so 8.5 is {8, 32768} and -0.5 is {-1, 32768}.
struct Fix32 {
    int16_t whole;
    uint16_t fraction;
};

// The right and bottom are positions, not sizes: a frame 2 inches wide with left at 1 has right at
// 3.
struct ImageLayout {
    Fix32 left, top, right, bottom;
    uint32_t document, page, frame;
};

struct ImageInfo {
    Fix32 xResolution, yResolution;
    int32_t width, length;
    int16_t samplesPerPixel, bitsPerSample[8], bitsPerPixel;
    uint16_t planar;
    int16_t pixelType;
    uint16_t compression;
};

struct ImageMemXfer {
    uint16_t compression;
    uint32_t bytesPerRow, columns, rows, xOffset, yOffset, bytesWritten;
    uint32_t memoryFlags, memoryLength;
    void* memory;
};

struct Palette8 {
    uint16_t count;
    PaletteType type;
    struct {
        uint8_t index, channel1, channel2, channel3;
    } colors[256];
};

#pragma pack(pop)

// Guards the packing: naturally aligned, OneValue would grow from 6 bytes to 8 and ImageInfo from
// 42 to 44.
static_assert(sizeof(Identity) == 156 && sizeof(ImageInfo) == 42 && sizeof(OneValue) == 6);

using Entry = Result(WINAPI*)(Identity* origin, Identity* destination, Group, Data, Message, void* argument);

}  // namespace mivo::twain
