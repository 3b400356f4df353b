#pragma once
// The release feed: an RSS 2.0 document with one item per version. Each item names its version, its
// HTML release notes and its package, an enclosure with the package's address, length in bytes and
// Ed25519 signature:
//
//     <rss version="2.0" xmlns:sorvane="https://sorvane.app/xml/update">
//       <channel>
//         <item>
//           <title>Sorvane 0.2.0</title>
//           <sorvane:version>0.2.0</sorvane:version>
//           <sorvane:architecture>x86_64</sorvane:architecture>
//           <description><![CDATA[<ul><li>Faster start</li></ul>]]></description>
//           <enclosure url="sorvane-0.2.0-x86_64.tar.gz" length="123456" type="application/gzip"
//                      sorvane:edSignature="…base64…"/>
//         </item>
//       </channel>
//     </rss>
//
// An item with <sorvane:informationOnly/> announces a version without a package. An item without an
// architecture suits every machine. Relative package addresses are resolved against the feed's.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

namespace sorvane::app {

class FeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReleaseItem {
    QString version;
    QString architecture; // empty: any
    QString releaseNotes; // HTML
    bool informationOnly = false;
    QUrl packageUrl;    // empty when the item has no enclosure
    qint64 length = -1; // -1 when absent or not a number
    QString signature;  // base64; empty when absent
};

struct ReleaseFeed {
    static constexpr const char* xmlNamespace = "https://sorvane.app/xml/update";

    QList<ReleaseItem> items;

    // Throws FeedError when the text is not well-formed XML or not an RSS channel. Items without a
    // valid version are left out.
    static ReleaseFeed parse(const QByteArray& xml, const QUrl& feedUrl);

    // The item with the highest version above `current` that suits `architecture`; none when nothing
    // is newer or `current` is no version.
    std::optional<ReleaseItem> newest(const QString& current, const QString& architecture) const;
};

} // namespace sorvane::app
