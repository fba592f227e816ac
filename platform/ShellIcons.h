#pragma once
// The shell's small file icons, by file type: the stand-in for the system image list and the
// file-information query asked to go by a file name's type rather than by an existing file.
// Types come from the MIME database by the name's extension, pictures from the icon theme,
// with the style's generic file picture where the theme has none. GUI thread only.
#include <QByteArray>

class ImageList;

namespace ShellIcons {

// The small (16 x 16) image list; it grows by one picture for each new file type asked for.
ImageList* SmallImageList();

// The index in SmallImageList() of the icon for a file with this name (GBK); files of one type
// share an index. -1 when no picture can be found.
int SmallIconIndex(const QByteArray& gbkFileName);

}  // namespace ShellIcons
