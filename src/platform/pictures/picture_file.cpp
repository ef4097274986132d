/*
 * Decodes pictures from bytes already in memory and reads picture files up to a size limit.
 * Failure shows as a null image or an empty optional.
 */
#include "platform/pictures/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace quella {

namespace {

// Shares the string's memory without a copy, so the string must outlive the result.
QByteArray Viewed(const std::string& bytes)
{
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

QImage PictureFromBytes(const std::string& bytes)
{
    if (bytes.empty()) return {};
    QImage image;
    image.loadFromData(Viewed(bytes));
    return image;
}

std::optional<QSize> PictureSizeFromBytes(const std::string& bytes)
{
    if (bytes.empty()) return std::nullopt;
    QByteArray data = Viewed(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the size without decoding the whole picture; a reader that cannot tell it gives an
    // invalid size.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) return std::nullopt;
    return size;
}

// An empty result means no such link was found; otherwise it is the message to show.
std::optional<std::string> PictureLinkRefusal(const std::filesystem::path& path)
{
    const std::optional<ForeignLink> link = FindForeignLinkToRead(path);
    if (!link) return std::nullopt;
    return "The picture \"" + path.string() + "\" cannot be shown: " + ForeignLinkText(*link) +
           ": nothing was read through it.";
}

QImage ReadPictureFile(const std::filesystem::path& path)
{
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, bytes, MaxPictureFileBytes)) return {};
    return PictureFromBytes(bytes);
}

}  // namespace quella
