// The engine's bitmap resources: the built-in pictures of button actions
// (200 retrieve ... 218 query clear), 16 x 16 pixels drawn on the classic
// button-face grey.
#pragma once

#include "platform/win/types.h"

// The first and last ids of the button pictures.
constexpr int kButtonPictureFirst = 200;
constexpr int kButtonPictureLast = 218;

// A new bitmap of the resource (the caller deletes it); null for an id the
// engine has no bitmap of. With map3DColors the greys of the picture follow
// the system's 3-D colours (128 grey the button shadow, 192 grey the button
// face, 223 grey the 3-D light).
HBITMAP LoadResourceBitmap(int id, bool map3DColors);
