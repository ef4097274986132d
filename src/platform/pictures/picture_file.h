#pragma once
// A picture file read as the project's files are read: its bytes by the
// judged read, so the file decoded is the file the walk judged and no link
// another user made turns the read onto a file of the user's, then decoded
// from those bytes in memory.
#include <QImage>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/safe_files.h"

namespace quella {

// The most bytes a picture file is read to.
inline constexpr std::size_t MaxPictureFileBytes = std::size_t{256} << 20;

// The picture in the file, or a null image when it cannot be read (a link
// another user made on the way, say) or holds no picture.
QImage ReadPictureFile(const std::filesystem::path& path);

// When a link on the way to the picture file is one the read would refuse,
// the words that tell a user who picked it: "The picture "<path>" cannot be
// shown: " and the read's refusal naming the link.
std::optional<std::string> PictureLinkRefusal(const std::filesystem::path& path);

// The picture those bytes hold, decoded by their content; a null image when
// they hold none.
QImage PictureFromBytes(const std::string& bytes);

// The pixel size of the picture those bytes hold, without decoding it whole.
std::optional<QSize> PictureSizeFromBytes(const std::string& bytes);

}  // namespace quella
