#pragma once
// Puts a bitmap into a rich edit at its selection, as a picture inline with the text runs (the
// chat's emoticons). The caller keeps its bitmap: every insertion holds a copy of its own, so
// the same bitmap can go in many times and the caller may change or drop it afterwards.
#include "RichEdit.h"

#include <QImage>

class ImageDataObject {
public:
    // Replaces the selection (or goes in at the caret) with the picture. FALSE when there is no
    // control or no picture.
    static BOOL InsertBitmap(RichEdit* richEdit, const QImage& bitmap);
};
