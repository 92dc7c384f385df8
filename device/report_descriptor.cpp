/*
 * Measures the reports of each top-level collection in a HID report descriptor. Run cuts the bytes
 * into items and passes each to Main, Global or Local: global values stay in force until changed,
 * and the first usage waits for the next main item. An input, output or feature item adds its bits
 * to the newest collection, under the report ID in force. Once all bytes are read and every
 * collection is closed, Finish turns the bit counts into byte lengths; the first error ends the
 * parse and yields no collections.
 */
#include "device/report_descriptor.h"

#include <algorithm>
#include <array>
#include <map>

namespace device {

namespace {

// Named limits. Report size, report count and push depth are the Linux HID
// core's; the collection depth is ours (the kernel grows its stack as
// needed); the longest report is hidraw's buffer. The kernel checks more
// than this (usages per field, logical ranges, unit exponents...), so a
// descriptor taken here may still be one the kernel refuses: what this
// parser guarantees is that it reads nothing past the descriptor's end and
// computes no length past these limits.
constexpr std::uint32_t kMaxReportSizeBits = 256;
constexpr std::uint32_t kMaxReportCount = 12288;
constexpr std::size_t kMaxCollectionDepth = 32;
constexpr std::size_t kMaxPushDepth = 4;
// Includes the ID byte that AddField counts. At 16384 bytes, a length always fits the 16-bit
// fields filled in by Finish.
constexpr std::uint64_t kMaxReportBits = std::uint64_t{16384} * 8; // hidraw's largest report

// Must be tested before the prefix is split: read as a short item, 0xFE would be a reserved item
// with two data bytes, and the parse would lose its place.
constexpr std::uint8_t kLongItemPrefix = 0xFE;

enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2, kReserved = 3 };

enum MainTag { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };

enum GlobalTag {
    kUsagePage = 0x0,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB,
};

enum LocalTag { kUsage = 0x0, kUsageMinimum = 0x1 };

// The first three values index BitsById and the arrays in Finish, so their order must match there;
// kReportTypes is the array size.
enum ReportType { kInputReport = 0, kOutputReport = 1, kFeatureReport = 2, kReportTypes = 3 };

// What Push saves and Pop restores as a whole, the report ID included.
struct GlobalState {
    std::uint32_t UsagePage = 0;
    std::uint32_t ReportSize = 0;
    std::uint32_t ReportCount = 0;
    std::uint8_t ReportId = 0;
};

struct PendingUsage {
    std::uint32_t Value = 0;
    bool Extended = false; // a 4-byte usage carries its own page (HID 1.11, 6.2.2.8)
};

// One top-level collection while it is being measured. BitsById holds a map per report type, from
// report ID (0 for none) to the bits so far.
struct CollectionBuilder {
    std::uint16_t UsagePage = 0;
    std::uint16_t Usage = 0;
    std::array<std::map<std::uint8_t, std::uint64_t>, kReportTypes> BitsById;
};

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    ParsedDescriptor Run()
    {
        if (bytes_.empty())
            return Fail(0, "empty descriptor");
        std::size_t pos = 0;
        while (pos < bytes_.size()) {
            const std::size_t itemOffset = pos;
            const std::uint8_t prefix = bytes_[pos];
            // The bytes after the prefix. Sizes are compared with what is left, so no check adds
            // to an offset that might run past the end.
            const std::size_t left = bytes_.size() - pos - 1;
            if (prefix == kLongItemPrefix) {
                // Long items (HID 1.11, 6.2.2.3) define nothing we use: skip them by their size.
                if (left < 2)
                    return Fail(itemOffset, "truncated long item header");
                const std::size_t dataSize = bytes_[pos + 1];
                if (left - 2 < dataSize)
                    return Fail(itemOffset, "truncated long item");
                // Three bytes come before the data: the prefix, the size and the long item's tag.
                pos += 3 + dataSize;
                continue;
            }
            // The low two bits code the size, with 3 meaning four bytes. Prefix 0x75 has one data
            // byte, type 1 (global) and tag 7 (report size), so 0x75 0x08 sets the report size to
            // 8.
            const std::size_t size = (prefix & 0x3) == 3 ? 4 : (prefix & 0x3);
            if (left < size)
                return Fail(itemOffset, "truncated item");
            std::uint32_t value = 0;
            // Data is little-endian: the bytes 00 FF give 0xFF00. An item without data has the
            // value 0.
            for (std::size_t i = 0; i < size; ++i)
                value |= static_cast<std::uint32_t>(bytes_[pos + 1 + i]) << (8 * i);
            // `pos` now stands at the next item, which is why errors below are reported at
            // itemOffset.
            pos += 1 + size;

            const int type = (prefix >> 2) & 0x3;
            const int tag = prefix >> 4;
            const char* error = nullptr;
            switch (type) {
            case kMain:
                error = Main(tag);
                break;
            case kGlobal:
                error = Global(tag, value);
                break;
            case kLocal:
                Local(tag, value, size);
                break;
            case kReserved:
                break;
            }
            if (error)
                return Fail(itemOffset, error);
        }
        // Fields are accepted only inside a collection, but one left open shows only when the
        // bytes run out.
        if (depth_ != 0)
            return Fail(bytes_.size(), "unbalanced collection: missing End Collection");
        if (collections_.empty())
            return Fail(bytes_.size(), "no top-level collection");
        return Finish();
    }

private:
    const char* Main(int tag)
    {
        const char* error = nullptr;
        switch (tag) {
        case kInput:
            error = AddField(kInputReport);
            break;
        case kOutput:
            error = AddField(kOutputReport);
            break;
        case kFeature:
            error = AddField(kFeatureReport);
            break;
        case kCollection:
            if (depth_ >= kMaxCollectionDepth) {
                error = "collections nested too deep";
                break;
            }
            // Only an outermost collection gets an entry; fields in nested ones count towards the
            // entry that encloses them.
            if (depth_ == 0)
                collections_.push_back(NewTopLevelCollection());
            ++depth_;
            break;
        case kEndCollection:
            if (depth_ == 0)
                error = "End Collection without Collection";
            else
                --depth_;
            break;
        default:
            break; // reserved main tags carry nothing we count
        }
        // Done for every main tag, reserved ones too, so a usage meant for a field cannot name a
        // later collection.
        firstUsage_.reset(); // local items apply to one main item only
        return error;
    }

    const char* Global(int tag, std::uint32_t value)
    {
        switch (tag) {
        case kUsagePage:
            if (value > 0xFFFF)
                return "usage page larger than 16 bits";
            globals_.UsagePage = value;
            break;
        case kReportSize:
            if (value > kMaxReportSizeBits)
                return "report size too large";
            globals_.ReportSize = value;
            break;
        case kReportId:
            // 0 has to be refused because the ID map uses it for reports without an ID.
            if (value == 0 || value > 0xFF)
                return "report ID outside 1 to 255";
            globals_.ReportId = static_cast<std::uint8_t>(value);
            break;
        case kReportCount:
            if (value > kMaxReportCount)
                return "report count too large";
            globals_.ReportCount = value;
            break;
        case kPush:
            if (pushed_.size() >= kMaxPushDepth)
                return "push stack overflow";
            pushed_.push_back(globals_);
            break;
        case kPop:
            if (pushed_.empty())
                return "pop without push";
            // Brings back every global at once, so fields after a Pop may belong to a different
            // report ID than those just before it.
            globals_ = pushed_.back();
            pushed_.pop_back();
            break;
        default:
            break; // logical and physical ranges, units: no effect on lengths
        }
        return nullptr;
    }

    void Local(int tag, std::uint32_t value, std::size_t size)
    {
        // The first usage of the local list names a collection; a range
        // counts as its minimum, as in the Linux HID core.
        if ((tag == kUsage || tag == kUsageMinimum) && !firstUsage_)
            firstUsage_ = PendingUsage{value, size == 4};
    }

    // Adds one field to the report that the current globals describe. A report may be built from
    // many fields, even with other reports' fields between them, since each ID keeps its own sum.
    const char* AddField(ReportType type)
    {
        if (depth_ == 0)
            return "main item outside a collection";
        auto& bitsById = collections_.back().BitsById[type];
        // A new report starts at 8 bits for its ID byte, even without an ID, and later fields find
        // the entry and only add. Size 8 and count 64 give 8 + 512 = 520 bits, which is 65 bytes.
        auto [it, inserted] = bitsById.try_emplace(globals_.ReportId, 8);
        it->second += std::uint64_t{globals_.ReportSize} * globals_.ReportCount;
        // Checked after every addition, so the sum cannot wrap: one field adds at most 256 * 12288
        // bits.
        if (it->second > kMaxReportBits)
            return "report longer than the largest hidraw report";
        return nullptr;
    }

    CollectionBuilder NewTopLevelCollection() const
    {
        CollectionBuilder c;
        // The page of a short usage is the one in force at the main item (HID 1.11, 6.2.2.8).
        std::uint32_t page = globals_.UsagePage;
        std::uint32_t usage = 0;
        if (firstUsage_) {
            usage = firstUsage_->Value & 0xFFFF;
            // A four-byte usage of 0xFF000001 means page 0xFF00 and usage 1, whatever usage page
            // is in force.
            if (firstUsage_->Extended)
                page = firstUsage_->Value >> 16;
        }
        c.UsagePage = static_cast<std::uint16_t>(page);
        c.Usage = static_cast<std::uint16_t>(usage);
        return c;
    }

    ParsedDescriptor Finish() const
    {
        ParsedDescriptor result;
        for (const CollectionBuilder& c : collections_) {
            TopLevelCollection out;
            out.Caps.UsagePage = c.UsagePage;
            out.Caps.Usage = c.Usage;
            std::uint16_t* lengths[kReportTypes] = {&out.Caps.InputReportByteLength, &out.Caps.OutputReportByteLength,
                                                    &out.Caps.FeatureReportByteLength};
            std::vector<std::uint8_t>* ids[kReportTypes] = {&out.InputReportIds, &out.OutputReportIds,
                                                            &out.FeatureReportIds};
            for (int type = 0; type < kReportTypes; ++type) {
                // Stays 0 when the collection has no report of this type.
                std::uint64_t longest = 0;
                for (const auto& [id, bits] : c.BitsById[type]) {
                    // Part of a byte counts as a whole one: 8 + 3 bits take 2 bytes. With several
                    // IDs the longest report sets the length.
                    longest = std::max(longest, (bits + 7) / 8);
                    // The map gives each ID once and in ascending order; an unnumbered report is
                    // listed as 0.
                    ids[type]->push_back(id);
                }
                *lengths[type] = static_cast<std::uint16_t>(longest);
            }
            result.Collections.push_back(std::move(out));
        }
        return result;
    }

    static ParsedDescriptor Fail(std::size_t offset, const char* message)
    {
        ParsedDescriptor result;
        result.Error = DescriptorError{offset, message};
        return result;
    }

    // A view of the caller's bytes, which must stay in place until Run returns.
    std::span<const std::uint8_t> bytes_;
    GlobalState globals_;
    std::vector<GlobalState> pushed_;
    // Optional because 0 is a valid usage value and must not be taken for no usage at all.
    std::optional<PendingUsage> firstUsage_;
    std::size_t depth_ = 0; // collections open now
    std::vector<CollectionBuilder> collections_;
};

} // namespace

bool TopLevelCollection::UsesReportIds() const
{
    // A list that is not empty proves nothing by itself, since unnumbered reports appear in it as
    // 0. One nonzero ID of any type is enough, and HidrawConnection then expects the ID byte in
    // what it reads.
    for (const auto* ids : {&InputReportIds, &OutputReportIds, &FeatureReportIds})
        if (std::any_of(ids->begin(), ids->end(), [](std::uint8_t id) { return id != 0; }))
            return true;
    return false;
}

// Each call gets a fresh parser, so no globals or open collections carry over from an earlier
// descriptor.
ParsedDescriptor ParseReportDescriptor(std::span<const std::uint8_t> descriptor) { return Parser(descriptor).Run(); }

} // namespace device
