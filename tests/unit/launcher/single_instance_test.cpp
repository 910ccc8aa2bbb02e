// SINGLE_INSTANCE=1 natively: the request's form and limits, the pipe's name,
// and the launch sequence's hand-over and serving against the fake platform
// and the fake JVM (the deliveries to openVK are shown on the real JVM, in
// tests/jvm).
#include "hand_over_request.h"
#include "launcher_fixture.h"
#include "single_instance.h"

using namespace varkel;
using fake::ProcessEnded;

namespace {

// Builds a request with count arguments of length units each, the i-th made of the letter 'a' + i
// % 26, under a fixed working directory.
HandOverRequest longSelection(std::size_t count, std::size_t length) {
    HandOverRequest request{u"C:\\Users\\someone", {}};
    for (std::size_t i = 0; i < count; ++i) request.arguments.emplace_back(length, static_cast<char16_t>(u'a' + i % 26));
    return request;
}

// Equal when the working directories match and every argument matches in order.
bool operator==(const HandOverRequest& a, const HandOverRequest& b) {
    return a.workingDirectory == b.workingDirectory && a.arguments == b.arguments;
}

// Writes value little-endian into the four bytes starting at at; the string must already hold at
// least at + 4 bytes.
void setNumber(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(HandOverRequestCodec, WhatFitsTheLimitsComesBackExactly) {
    // All of these sit within the limits: no arguments, non-Latin text, an empty argument, a
    // surrogate pair, a lone surrogate, many long arguments, and one argument of exactly the
    // maximum text length.
    const HandOverRequest fits[] = {
        {u"", {}},
        {u"D:\\\u0436\u0443\u0440\u043d\u0430\u043b", {u"a b.log", u"", u"\U0001F600", std::u16string(1, u'\xD800')}},
        longSelection(10000, 4000),
        longSelection(1, kHandOverMaxTextUnits),
    };
    for (const HandOverRequest& request : fits) {
        std::optional<std::string> bytes = encodeHandOverRequest(request);
        ASSERT_TRUE(bytes) << request.arguments.size() << " arguments";
        std::optional<HandOverRequest> decoded = decodeHandOverRequest(*bytes);
        ASSERT_TRUE(decoded);
        // Round trip: decoding the encoded bytes gives back the same directory and arguments, unit
        // for unit.
        EXPECT_TRUE(*decoded == request);
    }
    // One argument over the count limit and one unit over the text limit are both refused. 10000
    // arguments of 7000 units keep to both limits yet exceed the payload size.
    EXPECT_FALSE(encodeHandOverRequest(longSelection(kHandOverMaxArguments + 1, 1)));
    EXPECT_FALSE(encodeHandOverRequest(longSelection(1, kHandOverMaxTextUnits + 1)));
    EXPECT_FALSE(encodeHandOverRequest(longSelection(10000, 7000))) << "beyond the payload limit";
}

TEST(HandOverRequestCodec, AnyMalformedRequestIsRefused) {
    // A request whose directory "C:\" is three units long, followed by two arguments.
    const std::string good = *encodeHandOverRequest({u"C:\\", {u"ab", u"c"}});
    // Payload: directory length 3 at 12, its units at 16, count at 22, "ab" at 26.
    struct Mutation {
        const char* what;
        std::string bytes;
    };
    // Damage to the whole string: nothing at all, a header one byte short of 12, a payload one
    // byte short or long, and changed first four bytes.
    std::vector<Mutation> mutations = {
        {"empty", ""},
        {"the header cut", good.substr(0, 11)},
        {"the payload cut", good.substr(0, good.size() - 1)},
        {"a byte too many", good + "x"},
        {"another magic", "VKHX" + good.substr(4)},
    };
    // Each call copies the good request and overwrites one 32-bit field, so every mutation differs
    // from it in one place only.
    const auto mutated = [&](const char* what, std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        setNumber(bytes, at, value);
        mutations.push_back({what, bytes});
    };
    // The header holds the version at 4 and the payload size at 8.
    mutated("version 2", 4, 2);
    mutated("a size beyond the limit", 8, kHandOverMaxPayloadBytes + 1);
    // Claims two bytes more than the 12-byte header leaves.
    mutated("a size that disagrees", 8, static_cast<std::uint32_t>(good.size() - 12 + 2));
    // The directory's length field is at 12, so 1000 units would run far past the payload.
    mutated("a directory longer than the payload", 12, 1000);
    mutated("a text beyond the limit", 12, kHandOverMaxTextUnits + 1);
    // Claims three arguments where only two are encoded.
    mutated("more arguments than the payload holds", 22, 3);
    mutated("a count beyond the limit", 22, kHandOverMaxArguments + 1);
    std::string withNul = good;
    // Zeroes the directory's first UTF-16 unit, putting a NUL into the text.
    withNul[16] = withNul[17] = '\0';
    mutations.push_back({"a NUL inside a text", withNul});
    for (const Mutation& m : mutations) EXPECT_FALSE(decodeHandOverRequest(m.bytes)) << m.what;
    // The payload size read from the header is the total size less the header.
    EXPECT_EQ(handOverPayloadSize(good), good.size() - kHandOverHeaderBytes);
}

TEST(HandOverRequestCodec, AnswersOfKnownStatusOnly) {
    // Each known status survives its encoding. The unknown answer below is the "failed" answer
    // with its byte at 4 set to 7.
    for (HandOverStatus status : {HandOverStatus::delivered, HandOverStatus::refused, HandOverStatus::failed})
        EXPECT_EQ(decodeHandOverAnswer(encodeHandOverAnswer(status)), status);
    std::string unknown = encodeHandOverAnswer(HandOverStatus::failed);
    unknown[4] = 7;
    // Also refused: a four-byte answer, an eight-byte answer with zero bytes after its first four,
    // and a valid answer followed by one more byte.
    for (const std::string& bad : {unknown, std::string("VKHA"), std::string("VKHO") + std::string(4, '\0'),
                                   encodeHandOverAnswer(HandOverStatus::delivered) + "x"})
        EXPECT_FALSE(decodeHandOverAnswer(bad));
}

// The serving side holds a request as its bytes arrive: the whole request
// comes back as it was sent, a claimed size takes no memory before its bytes,
// and where memory cannot be had the bytes are refused, never a crash.
std::size_t memoryLeft = 0;
// A realloc that fails for any size above memoryLeft, so a test can set how large one block may
// grow.
void* limitedRealloc(void* block, std::size_t bytes) { return bytes <= memoryLeft ? std::realloc(block, bytes) : nullptr; }

TEST(HandOverRequestCodec, ArrivingBytesAreHeldAsTheyComeOrRefused) {
    // 300 arguments of 200 units, encoded whole.
    const std::string whole = *encodeHandOverRequest(longSelection(300, 200));
    memoryLeft = 2 * whole.size();  // room for the doubling
    // Limited only by the largest request the header allows. The bytes arrive in 1000-byte pieces,
    // the last one shorter.
    ArrivingRequest fits(kHandOverHeaderBytes + kHandOverMaxPayloadBytes, &limitedRealloc);
    for (std::size_t at = 0; at < whole.size(); at += 1000) ASSERT_TRUE(fits.append(std::string_view(whole).substr(at, 1000)));
    EXPECT_EQ(fits.bytes(), whole);

    // Half the request's size: the header fits but the payload cannot.
    memoryLeft = whole.size() / 2;
    ArrivingRequest tooLarge(whole.size(), &limitedRealloc);
    EXPECT_TRUE(tooLarge.append(std::string_view(whole).substr(0, kHandOverHeaderBytes)));
    // The refused append leaves the bytes already held unchanged.
    EXPECT_FALSE(tooLarge.append(std::string_view(whole).substr(kHandOverHeaderBytes)));
    EXPECT_EQ(tooLarge.bytes(), std::string_view(whole).substr(0, kHandOverHeaderBytes));
}

TEST(HandOverPipeName, OneInstallationUserAndSessionOneName) {
    const std::string sid = {'\x01', '\x05', 0, 0, 0, 0, 0, '\x05', '\x15', 0, 0, 0};  // S-1-5-21
    // A pipe name built from the installation folder, the user's SID bytes and the session number.
    const WideString name = handOverPipeName(u"C:\\Program Files\\Varkel", sid, 1);
    // A fixed 16-unit prefix, then 16 more units: 32 in all, whatever the folder's length, as the
    // 5000-unit folder shows.
    EXPECT_EQ(name.substr(0, 16), u"\\\\.\\pipe\\Varkel-");
    EXPECT_EQ(name.size(), 32u);
    // Case and a trailing backslash in the folder do not change the name; another folder, an extra
    // SID byte or another session each do.
    EXPECT_EQ(handOverPipeName(u"c:\\PROGRAM FILES\\varkel\\", sid, 1), name);
    EXPECT_NE(handOverPipeName(u"C:\\Program Files\\Varkel2", sid, 1), name);
    EXPECT_NE(handOverPipeName(u"C:\\Program Files\\Varkel", sid + "\x01", 1), name);
    EXPECT_NE(handOverPipeName(u"C:\\Program Files\\Varkel", sid, 2), name);
    EXPECT_EQ(handOverPipeName(WideString(5000, u'x'), sid, 1).size(), 32u);
}

// ---- The launch sequence --------------------------------------------------------------

class SingleInstanceLaunch : public LauncherTest {
protected:
    // Every test of this fixture starts with SINGLE_INSTANCE=1 in the config.
    void SetUp() override {
        LauncherTest::SetUp();
        writeConfig("SINGLE_INSTANCE=1\n");
    }
    // Scripts the running instance to answer every exchange with status. Without this, the fake's
    // exchange returns nothing, as if no instance answered.
    void runningInstanceAnswers(HandOverStatus status) {
        machine().runningInstance = [status](const WideString&, const std::string&) {
            return std::optional<std::string>(encodeHandOverAnswer(status));
        };
    }
};

TEST_F(SingleInstanceLaunch, ADeliveredHandOverEndsWithZeroBeforeAnyJavaIsLookedFor) {
    // A file list in the temporary folder; its lines become arguments after those from the command
    // line.
    const WideString list = u"C:\\Users\\someone\\AppData\\Local\\Temp\\Varkel-selection-1-2.txt";
    machine().files[list] = "C:\\a.log\nC:\\b c.log\n";
    runningInstanceAnswers(HandOverStatus::delivered);
    // The file-list option itself does not reach the request; the lines of its file take its
    // place.
    ProcessEnded end = launch(u"x \"--file-list=" + list + u"\"");
    EXPECT_EQ(end.code, 0u);
    // Ends through exitProcess, not through the JVM's exit.
    EXPECT_EQ(end.how, ProcessEnded::How::exitProcess);
    EXPECT_TRUE(machine().loadAttempts.empty());
    EXPECT_FALSE(jvm().created);
    ASSERT_EQ(machine().exchanges.size(), 1u);
    // The pipe name is the one for the fake installation folder, the fake user's SID and session
    // 1.
    EXPECT_EQ(machine().exchanges[0].first, handOverPipeName(u"C:\\Varkel", "S-1-5-21-fake", 1));
    EXPECT_TRUE(*decodeHandOverRequest(machine().exchanges[0].second) ==
                (HandOverRequest{u"C:\\Users\\someone", {u"x", u"C:\\a.log", u"C:\\b c.log"}}));
    EXPECT_EQ(machine().files.count(list), 0u) << "the extension's list is deleted";
    // The handed-over files go to the recent items, waited for, before the exit; no identity without a window.
    ASSERT_EQ(machine().recentDocuments.size(), 1u);
    // The relative "x" is joined to the working directory for the recent items; the listed paths
    // are already full.
    EXPECT_EQ(machine().recentDocuments[0].paths,
              (std::vector<WideString>{u"C:\\Users\\someone\\x", u"C:\\a.log", u"C:\\b c.log"}));
    EXPECT_EQ(machine().recentDocuments[0].wait, varkel::platform::RecentDocumentsWait::untilDone);
    // The application identity is never adopted on this path.
    EXPECT_EQ(std::count(machine().calls.begin(), machine().calls.end(), "AdoptApplicationIdentity"), 0);
}

TEST_F(SingleInstanceLaunch, AnythingButDeliveredStartsItsOwnJvmThatServes) {
    // Runs once with no answer at all and once with a failed answer.
    for (bool answered : {false, true}) {
        SetUp();
        if (answered) runningInstanceAnswers(HandOverStatus::failed);
        launch(u"a.log");
        EXPECT_EQ(machine().exchanges.size(), 1u);
        // The JVM gets the command line, so the launch is served here rather than handed over.
        EXPECT_EQ(jvm().arguments, std::vector<std::u16string>{u"a.log"});
        // It serves on the same pipe name it tried to hand over through.
        EXPECT_EQ(machine().servedPipe, machine().exchanges[0].first);
    }
}

TEST_F(SingleInstanceLaunch, WhoNeitherHandsOverNorServes) {
    struct Case {
        const char* what;
        std::string config;
        std::u16string commandLine;
        bool missingOpenMethod;
        bool exchanges, serves;
    };
    // Without exactly SINGLE_INSTANCE=1, nothing is tried. Console and help launches skip the
    // hand-over but still serve. A program without openVK tries the hand-over first but does not
    // serve.
    const Case cases[] = {
        {"without the key", "", u"a.log", false, false, false},
        {"the key with another value", "SINGLE_INSTANCE=yes\n", u"a.log", false, false, false},
        {"a console asked for serves only", "SINGLE_INSTANCE=1\n", u"--console a.log", false, false, true},
        {"help likewise", "SINGLE_INSTANCE=1\n", u"--help", false, false, true},
        {"a program without openVK", "SINGLE_INSTANCE=1\n", u"a.log", true, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        writeConfig(c.config);
        jvmBehaviour().missingOpenMethod = c.missingOpenMethod;
        // One queued console input event, for a launch that opens a console and reads from it.
        machine().consoleInputs.push_back({true, true, 13});
        launch(c.commandLine);
        EXPECT_EQ(machine().exchanges.empty(), !c.exchanges) << c.what;
        EXPECT_EQ(machine().servedPipe.has_value(), c.serves) << c.what;
        EXPECT_TRUE(jvm().created) << c.what;
        const auto& calls = jvm().calls;
        // In no case is a static int method called while a Java exception is pending.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CallStaticIntMethod with an exception pending"), 0) << c.what;
        // With no key at all, nothing named openVK is called on the JVM.
        if (c.config.empty()) {
            EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                    [](const std::string& call) { return call.find("openVK") != std::string::npos; }),
                      0);
        }
    }
}

}  // namespace
