/*
 * Turns feed bytes into a list of release items and picks the one worth offering. parse walks rss,
 * channel and item with a forward-only XML reader and hands each item to readItem, which must
 * leave the reader on that item's end tag so the outer loop can go on. Items keep their version as
 * text, so newest parses it again to compare. A feed with any XML damage yields an exception,
 * never a partial list.
 */
#include "app/update/ReleaseFeed.h"

#include "core/update/Version.h"

#include <QXmlStreamReader>

namespace sorvane::app {

namespace {

// Reads the current element's children into an item; the reader ends on the item's end tag.
ReleaseItem readItem(QXmlStreamReader& xml, const QUrl& feedUrl) {
    ReleaseItem item;
    while (xml.readNextStartElement()) {
        // Matching goes by namespace, not prefix: a plain version element is skipped, while
        // description and enclosure count only without a namespace.
        const bool ours = xml.namespaceUri() == QLatin1String(ReleaseFeed::xmlNamespace);
        const auto name = xml.name();
        if (ours && name == QLatin1String("version")) {
            item.version = xml.readElementText().trimmed();
        } else if (ours && name == QLatin1String("architecture")) {
            item.architecture = xml.readElementText().trimmed();
        } else if (ours && name == QLatin1String("informationOnly")) {
            // Presence alone sets the flag; the element's content is ignored.
            item.informationOnly = true;
            xml.skipCurrentElement();
        } else if (!ours && xml.namespaceUri().isEmpty() && name == QLatin1String("description")) {
            // Markup written directly inside the description would otherwise raise a reader error;
            // this way its text is kept and the tags are dropped.
            item.releaseNotes = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (!ours && xml.namespaceUri().isEmpty() && name == QLatin1String("enclosure")) {
            const auto attributes = xml.attributes();
            const QString url = attributes.value(QLatin1String("url")).toString().trimmed();
            if (!url.isEmpty()) item.packageUrl = feedUrl.resolved(QUrl(url));
            bool ok = false;
            const qint64 length =
                attributes.value(QLatin1String("length")).toString().trimmed().toLongLong(&ok);
            // Zero is kept as a length, while "12 kB", "-5" and a missing attribute all become -1.
            item.length = ok && length >= 0 ? length : -1;
            item.signature =
                attributes.value(QLatin1String(ReleaseFeed::xmlNamespace), QLatin1String("edSignature"))
                    .toString()
                    .trimmed();
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    return item;
}

} // namespace

ReleaseFeed ReleaseFeed::parse(const QByteArray& bytes, const QUrl& feedUrl) {
    QXmlStreamReader xml(bytes);
    ReleaseFeed feed;
    bool sawChannel = false;
    // Another root element leaves sawChannel false, and the rest is still read below, so damage is
    // reported ahead of the wrong format.
    if (xml.readNextStartElement() && xml.name() == QLatin1String("rss")) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("channel")) {
                xml.skipCurrentElement();
                continue;
            }
            sawChannel = true;
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("item")) {
                    xml.skipCurrentElement();
                    continue;
                }
                ReleaseItem item = readItem(xml, feedUrl);
                // An item cut short by an XML error may still be added here, but the error check
                // below throws the whole list away.
                if (core::Version::parse(item.version.toStdString())) feed.items.push_back(std::move(item));
            }
        }
    }
    // Read to the end so that damage after the last item is noticed too.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        throw FeedError(QStringLiteral("the update feed is malformed (%1, line %2)")
                            .arg(xml.errorString())
                            .arg(xml.lineNumber())
                            .toStdString());
    if (!sawChannel) throw FeedError("the update feed is not an RSS channel");
    return feed;
}

std::optional<ReleaseItem> ReleaseFeed::newest(const QString& current, const QString& architecture) const {
    // Without a version of its own to compare, the program takes nothing as newer.
    const auto running = core::Version::parse(current.toStdString());
    if (!running) return std::nullopt;
    std::optional<ReleaseItem> best;
    std::optional<core::Version> bestVersion;
    for (const auto& item : items) {
        // An item that names no architecture passes; otherwise the names must match exactly.
        if (!item.architecture.isEmpty() && item.architecture != architecture) continue;
        const auto version = core::Version::parse(item.version.toStdString());
        if (!version || *version <= *running) continue;
        // Strictly greater, so the first of two items with equal versions wins. Running 0.2.0 with
        // items 0.1.9, 0.3.0 and 0.2.5, the first is passed over, 0.3.0 becomes best and 0.2.5
        // doesn't displace it.
        if (!bestVersion || *version > *bestVersion) {
            best = item;
            bestVersion = version;
        }
    }
    return best;
}

} // namespace sorvane::app
