/*
 * Encodes and decodes the messages through which one launch hands its working directory and
 * arguments to another over a named pipe, and derives that pipe's name. A request is "VKHO", a
 * version and the payload's byte count, then the directory, an argument count and the arguments;
 * each text is a length followed by UTF-16 little-endian units. An answer is "VKHA" and a status
 * number. The receiver reads the header with handOverPayloadSize, gathers the announced bytes in
 * an ArrivingRequest, then decodes them whole with decodeHandOverRequest.
 */
#include "hand_over_request.h"

#include <algorithm>
#include <array>

namespace varkel {

namespace {

constexpr std::string_view kRequestMagic = "VKHO";
constexpr std::string_view kAnswerMagic = "VKHA";
constexpr std::size_t kNumberBytes = 4;
constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001B3ull;
constexpr const char16_t* kPipePrefix = u"\\\\.\\pipe\\Varkel-";

// Little-endian whatever the machine: 0x01020304 becomes the bytes 04 03 02 01.
void appendNumber(std::string& out, std::uint32_t value) {
    for (std::size_t i = 0; i < kNumberBytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// The length counts UTF-16 units, not bytes: "ab" is written as 02 00 00 00 followed by 61 00 62
// 00.
void appendText(std::string& out, WideView text) {
    appendNumber(out, static_cast<std::uint32_t>(text.size()));
    // Written into place: the largest requests hold millions of units.
    std::size_t at = out.size();
    out.resize(at + 2 * text.size());
    for (char16_t unit : text) {
        out[at++] = static_cast<char>(unit & 0xFFu);
        out[at++] = static_cast<char>(unit >> 8);
    }
}

// Reads the payload front to back; any read past its end fails it for good.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> number() {
        // at_ never passes the view's size, so the remaining count cannot wrap.
        if (bytes_.size() - at_ < kNumberBytes) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < kNumberBytes; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += kNumberBytes;
        return value;
    }

    std::optional<WideString> text() {
        std::optional<std::uint32_t> length = number();
        // A claimed length is held against the limit and against the bytes left, halved, before
        // any string is allocated for it.
        if (!length || *length > kHandOverMaxTextUnits || (bytes_.size() - at_) / 2 < *length) return std::nullopt;
        WideString out(*length, u'\0');
        for (char16_t& unit : out) {
            unit = static_cast<char16_t>(static_cast<unsigned char>(bytes_[at_]) |
                                         (static_cast<unsigned char>(bytes_[at_ + 1]) << 8));
            if (unit == u'\0') return std::nullopt;  // no Windows path or argument holds one
            at_ += 2;
        }
        return out;
    }

    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::uint64_t hashBytes(std::uint64_t hash, std::string_view bytes) {
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return hash;
}

}  // namespace

std::optional<std::string> encodeHandOverRequest(const HandOverRequest& request) {
    if (request.arguments.size() > kHandOverMaxArguments || request.workingDirectory.size() > kHandOverMaxTextUnits)
        return std::nullopt;
    // Directory length and text plus the argument count, then each argument's length and text: a
    // 4-unit directory and no arguments give 8 + 8 = 16 bytes.
    std::size_t payload = 2 * kNumberBytes + 2 * request.workingDirectory.size();
    for (const WideString& argument : request.arguments) {
        if (argument.size() > kHandOverMaxTextUnits) return std::nullopt;
        payload += kNumberBytes + 2 * argument.size();
    }
    // Every limit is checked before a byte is written, so the announced size always equals what
    // follows it.
    if (payload > kHandOverMaxPayloadBytes) return std::nullopt;
    std::string out;
    out.reserve(kHandOverHeaderBytes + payload);
    out += kRequestMagic;
    appendNumber(out, kHandOverVersion);
    appendNumber(out, static_cast<std::uint32_t>(payload));
    appendText(out, request.workingDirectory);
    appendNumber(out, static_cast<std::uint32_t>(request.arguments.size()));
    for (const WideString& argument : request.arguments) appendText(out, argument);
    return out;
}

// Needs only the header, so the receiver learns how much to read before the payload arrives.
std::optional<std::uint32_t> handOverPayloadSize(std::string_view header) {
    if (header.size() < kHandOverHeaderBytes || header.substr(0, kRequestMagic.size()) != kRequestMagic)
        return std::nullopt;
    PayloadReader reader(header.substr(kRequestMagic.size(), 2 * kNumberBytes));
    std::optional<std::uint32_t> version = reader.number();
    std::optional<std::uint32_t> size = reader.number();
    if (version != kHandOverVersion || !size || *size > kHandOverMaxPayloadBytes) return std::nullopt;
    return size;
}

std::optional<HandOverRequest> decodeHandOverRequest(std::string_view bytes) {
    std::optional<std::uint32_t> size = handOverPayloadSize(bytes);
    // handOverPayloadSize already ensured at least a header, so the subtraction cannot wrap;
    // trailing or missing bytes are refused.
    if (!size || bytes.size() - kHandOverHeaderBytes != *size) return std::nullopt;
    PayloadReader reader(bytes.substr(kHandOverHeaderBytes));
    HandOverRequest request;
    std::optional<WideString> directory = reader.text();
    std::optional<std::uint32_t> count = reader.number();
    if (!directory || !count || *count > kHandOverMaxArguments) return std::nullopt;
    request.workingDirectory = std::move(*directory);
    // Each argument takes at least its length: a count the payload cannot
    // hold is refused before anything is reserved for it.
    if (*count > *size / kNumberBytes) return std::nullopt;
    request.arguments.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        std::optional<WideString> argument = reader.text();
        if (!argument) return std::nullopt;
        request.arguments.push_back(std::move(*argument));
    }
    // Bytes left after the last argument mean the count and the payload disagree.
    if (!reader.atEnd()) return std::nullopt;
    return request;
}

// Starts empty; the destructor frees the block with std::free, so reallocate must return blocks
// that free accepts.
ArrivingRequest::ArrivingRequest(std::size_t expected, Reallocate reallocate)
    : expected_(expected), reallocate_(reallocate) {}

ArrivingRequest::~ArrivingRequest() { std::free(data_); }

bool ArrivingRequest::append(std::string_view more) {
    if (more.size() > capacity_ - size_) {
        // Doubling keeps the copies few; the announced size bounds it.
        const std::size_t needed = size_ + more.size();
        // With capacity 0 and an expected 1000, a 100-byte piece gives max(100, min(0, 1000)) =
        // 100 and the next 100 bytes give max(200, min(200, 1000)) = 200; beyond the expected size
        // it grows only to what is needed.
        const std::size_t grown = std::max(needed, std::min(2 * capacity_, expected_));
        void* block = reallocate_(data_, grown);
        // On failure data_ and capacity_ keep the old block, which the destructor still frees.
        if (!block) return false;
        data_ = static_cast<char*>(block);
        capacity_ = grown;
    }
    std::copy(more.begin(), more.end(), data_ + size_);
    size_ += more.size();
    return true;
}

std::string encodeHandOverAnswer(HandOverStatus status) {
    std::string out(kAnswerMagic);
    appendNumber(out, static_cast<std::uint32_t>(status));
    return out;
}

std::optional<HandOverStatus> decodeHandOverAnswer(std::string_view bytes) {
    if (bytes.size() != kHandOverAnswerBytes || bytes.substr(0, kAnswerMagic.size()) != kAnswerMagic)
        return std::nullopt;
    std::optional<std::uint32_t> status = PayloadReader(bytes.substr(kAnswerMagic.size())).number();
    // Any number above HandOverStatus::failed is refused, so failed bounds the accepted statuses.
    if (!status || *status > static_cast<std::uint32_t>(HandOverStatus::failed)) return std::nullopt;
    return static_cast<HandOverStatus>(*status);
}

WideString handOverPipeName(WideView installationFolder, std::string_view userSid, std::uint32_t sessionId) {
    while (!installationFolder.empty() && installationFolder.back() == u'\\') installationFolder.remove_suffix(1);
    std::string key;
    for (char16_t unit : installationFolder) {
        // Only ASCII letters are lowered, so folders that differ just in their case share one
        // pipe.
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
        key.push_back(static_cast<char>(unit & 0xFFu));
        key.push_back(static_cast<char>(unit >> 8));
    }
    // The folder's end is marked, so that no folder and SID pair can be
    // shifted into another.
    appendNumber(key, static_cast<std::uint32_t>(installationFolder.size()));
    key += userSid;
    appendNumber(key, sessionId);
    std::uint64_t hash = hashBytes(kFnvOffset, key);
    constexpr std::array<char16_t, 16> kHexDigits{u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                                  u'8', u'9', u'a', u'b', u'c', u'd', u'e', u'f'};
    WideString name = kPipePrefix;
    // The 64-bit hash as 16 lower-case hex digits, most significant first.
    for (int shift = 60; shift >= 0; shift -= 4) name.push_back(kHexDigits[(hash >> shift) & 0xFu]);
    return name;
}

}  // namespace varkel
