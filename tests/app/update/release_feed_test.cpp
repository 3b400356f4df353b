/*
 * Hands XML text to ReleaseFeed and checks which items it keeps, how it marks missing values and
 * which item it picks for a version and processor. Nothing is fetched: the feed's address only
 * serves to resolve relative package names. A malformed document throws as a whole, whereas a
 * single unusable item is dropped or kept with its gaps marked.
 */
#include "app/update/ReleaseFeed.h"
#include "support/ReleaseFixture.h"

#include <gtest/gtest.h>

using namespace sorvane::app;
using sorvane::testing::feedItem;
using sorvane::testing::feedXml;

namespace {
const QUrl feedUrl("https://example.org/releases/feed.xml");

ReleaseFeed parse(const std::string& xml) {
    return ReleaseFeed::parse(QByteArray::fromStdString(xml), feedUrl);
}
} // namespace

TEST(ReleaseFeed, ReadsTheItemsOfAChannel) {
    const auto feed = parse(feedXml({
        feedItem("0.2.0", "sorvane-0.2.0.tar.gz", 1234, "c2ln"),
        "<item><sorvane:version>0.3.0</sorvane:version><sorvane:architecture>aarch64</sorvane:architecture>"
        "<sorvane:informationOnly/><unknown>ignored</unknown></item>",
        "<item><title>no version</title></item>",
        "<item><sorvane:version>soon</sorvane:version></item>",
    }));
    // Four items go in and two come out: the one without a version and the one whose version is
    // "soon" are dropped without failing the feed.
    ASSERT_EQ(feed.items.size(), 2);
    const auto& first = feed.items[0];
    EXPECT_EQ(first.version, "0.2.0");
    // The item gives a bare file name, which replaces feed.xml, the last part of the feed's
    // address.
    EXPECT_EQ(first.packageUrl, QUrl("https://example.org/releases/sorvane-0.2.0.tar.gz"));
    EXPECT_EQ(first.length, 1234);
    EXPECT_EQ(first.signature, "c2ln");
    EXPECT_EQ(first.releaseNotes, "<ul><li>Faster start</li><li>Fix &amp; polish</li></ul>");
    EXPECT_FALSE(first.informationOnly);
    const auto& second = feed.items[1];
    EXPECT_TRUE(second.informationOnly);
    EXPECT_EQ(second.architecture, "aarch64");
    EXPECT_TRUE(second.packageUrl.isEmpty());
    EXPECT_EQ(second.length, -1);
}

TEST(ReleaseFeed, AnEnclosureWithoutUsableLengthOrSignatureIsKeptForTheUpdaterToRefuse) {
    const auto feed = parse(feedXml({"<item><sorvane:version>1.0</sorvane:version><enclosure "
                                     "url=\"https://cdn.example.org/p.tar.gz\" length=\"many\"/></item>"}));
    ASSERT_EQ(feed.items.size(), 1);
    EXPECT_EQ(feed.items[0].packageUrl, QUrl("https://cdn.example.org/p.tar.gz"));
    // A length that is no number, here "many", reads the same as a missing one.
    EXPECT_EQ(feed.items[0].length, -1);
    EXPECT_TRUE(feed.items[0].signature.isEmpty());
}

TEST(ReleaseFeed, MalformedFeedsAreErrors) {
    for (const std::string& xml : {
             std::string(
                 "<rss><channel><item><sorvane:version>1</sorvane:version></item>"), // undeclared prefix
             feedXml({}).substr(0, 60),                                              // cut short
             std::string("<html><body>Not Found</body></html>"),
             std::string("<rss version=\"2.0\"></rss>"),
             std::string(""),
             feedXml({}) + "<rss/>",
         })
        EXPECT_THROW(parse(xml), FeedError) << xml;
    // A channel without items is valid, unlike the rss element without a channel above.
    EXPECT_TRUE(parse(feedXml({})).items.isEmpty());
}

TEST(ReleaseFeed, NewestPicksTheHighestNewerVersionForThisMachine) {
    const auto feed = parse(feedXml({
        feedItem("0.2.0", "a", 1, "s"),
        feedItem("0.10.0", "b", 1, "s"),
        "<item><sorvane:version>0.11.0</sorvane:version><sorvane:architecture>aarch64</"
        "sorvane:architecture></item>",
        feedItem("0.9.0", "c", 1, "s"),
    }));
    // Parts compare as numbers: 0.10.0 beats 0.9.0, though text order would say otherwise. 0.11.0
    // is higher still but belongs to aarch64.
    EXPECT_EQ(feed.newest("0.1.0", "x86_64")->version, "0.10.0");
    EXPECT_EQ(feed.newest("0.1.0", "aarch64")->version, "0.11.0");
    // An equal version isn't newer.
    EXPECT_FALSE(feed.newest("0.10.0", "x86_64"));
    EXPECT_FALSE(feed.newest("1.0", "x86_64"));
    EXPECT_FALSE(feed.newest("", "x86_64")); // a program without a version takes nothing as newer
}
