/*
 * Checks the text form of a network message, a 15-character tag, an id, a value and free data
 * joined by commas, in both directions, and the parser for dotted IPv4 addresses. Tables drive the
 * parsing tests, while the round trip formats a message, compares the exact bytes and parses them
 * back. Datagrams are passed with their length, so zero bytes and further commas can be part of
 * the data.
 */
#include <gtest/gtest.h>

#include <string>

#include "GNUDP.h"
#include "GNetworkSupport.h"

namespace {
// The id, value and data are compared only when parses is true; the failing rows just fill them
// with 0 and an empty string.
struct UdpDatagramCase {
    const char* name;
    std::string datagram;
    bool parses;
    int32_t id, value;
    std::string data;
};
}  // namespace

TEST(UdpDatagram, ParseTable) {
    const std::string tag = "RRRRiiiiinnnggg";
    const UdpDatagramCase cases[] = {
        {"plain", tag + ",7,2,hello", true, 7, 2, "hello"},
        {"empty data", tag + ",7,2,", true, 7, 2, ""},
        {"commas in data stay", tag + ",1,-5,a,b,c", true, 1, -5, "a,b,c"},
        {"zero bytes in data", tag + ",3,4," + std::string("x\0y", 3), true, 3, 4, std::string("x\0y", 3)},
        {"a non-number id reads 0", tag + ",abc,2,d", true, 0, 2, "d"},
        {"negative id", tag + ",-1,0,", true, -1, 0, ""},
        {"two commas only", tag + ",7,2", false, 0, 0, ""},
        {"one comma only", tag + ",7", false, 0, 0, ""},
        {"tag alone", tag, false, 0, 0, ""},
        {"wrong tag", "RRRRiiiiinnnggX,7,2,hello", false, 0, 0, ""},
        {"short", "RRRR", false, 0, 0, ""},
        {"empty", "", false, 0, 0, ""},
    };
    for (const UdpDatagramCase& c : cases) {
        // No row expects id 99, so finding it after a failed parse shows that it was not
        // overwritten.
        GNetworkMessage message(99, 98);
        EXPECT_EQ(ParseNetworkDatagram(c.datagram.data(), c.datagram.size(), "10.1.2.3", message), c.parses) << c.name;
        if (!c.parses) {
            EXPECT_EQ(message.GetID(), 99) << c.name << ": a failed parse leaves the message alone";
            continue;
        }
        EXPECT_EQ(message.GetID(), c.id) << c.name;
        EXPECT_EQ(message.GetValue(), c.value) << c.name;
        EXPECT_EQ(message.GetData(), c.data) << c.name;
        EXPECT_EQ(message.GetTag(), "10.1.2.3") << c.name;
    }
}

TEST(UdpDatagram, ParseStaysWithinTheGivenLength) {
    const std::string bytes = "RRRRiiiiinnnggg,7,2,hello";
    GNetworkMessage message(-1, 0);
    // Cut before the third comma: the rest of the buffer must not be read.
    EXPECT_FALSE(ParseNetworkDatagram(bytes.data(), 19, "1.1.1.1", message));
    // The tag takes offsets 0 to 14 and the third comma sits at offset 19. A length of 19 ends
    // just before it, while 22 leaves offsets 20 and 21, "he", as data.
    ASSERT_TRUE(ParseNetworkDatagram(bytes.data(), 22, "1.1.1.1", message));
    EXPECT_EQ(message.GetData(), "he");
}

TEST(UdpDatagram, FormatThenParseGivesTheMessageBack) {
    // The length 7 is passed because the data holds a zero byte. The datagram is then 15 + 1 + 3 +
    // 1 + 10 + 1 + 7 = 38 bytes.
    GNetworkMessage message(std::string("bin\0ary", 7).data(), 7, -42, 2147483647);
    std::string datagram;
    FormatNetworkDatagram(message, datagram);
    EXPECT_EQ(datagram, std::string("RRRRiiiiinnnggg,-42,2147483647,bin\0ary", 38));
    GNetworkMessage back(-1, 0);
    ASSERT_TRUE(ParseNetworkDatagram(datagram.data(), datagram.size(), "", back));
    EXPECT_EQ(back.GetID(), -42);
    EXPECT_EQ(back.GetValue(), 2147483647);
    EXPECT_EQ(back.GetData(), message.GetData());

    GNetworkMessage text("hello", 1, 2);
    EXPECT_EQ(text.GetData(), "hello");
    GNetworkMessage none(static_cast<const char*>(nullptr), 1, 2);
    EXPECT_EQ(none.GetData(), "");
    GNetworkMessage copy(text);
    EXPECT_EQ(copy.GetData(), "hello");
    EXPECT_EQ(copy.GetValue(), 2);
}

TEST(UdpDatagram, ParseIPv4AddressTable) {
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"10.0.0.1", 10u * 16777216u + 1u},
        {"127.0.0.1", 0x7F000001u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"192.0.2.2", 0xC0000202u},
        {"1.2.3.4 ", 0x01020304u},
        {"0.0.0.0", 0},
        {"256.0.0.1", 0},
        {"-1.0.0.1", 0},
        {"1.2.3", 0},
        {"1.2.3.4.5", 0},
        {"1.2.3.4x", 0},
        {"1234.1.1.1", 0},
        {"a.b.c.d", 0},
        {"", 0},
        {"localhost", 0},
    };
    for (const auto& c : cases) {
        // 77 is no expected result, so the second check shows that the output is written for
        // refused text too. A result of 0 means either a refusal or the address 0.0.0.0.
        uint32_t value = 77;
        EXPECT_EQ(ParseIPv4Address(c.text, value), c.value) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    uint32_t value = 77;
    EXPECT_EQ(ParseIPv4Address(nullptr, value), 0u);
}
