#pragma once
// The menu program's pictures as Qt resources below ":/velmora/":
// background.png (640x480), config.png and exit.png with their _hover and
// _down states, folder_open.png and folder_closed.png (16x16), each of these
// also drawn at two, three and four times its size (background@2x.png is
// 1280x960, ...), and icon.png (256x256) and icon_16.png ... icon_256.png.

// Linking velmora_assets brings the pictures along (the resource's object
// file travels with the library). Calling this as well keeps them even where a
// linker would drop an unreferenced object. Safe to call more than once.
void initVelmoraAssets();
