#pragma once
// The menu program's pictures as Qt resources below ":/velmora/":
// background.png (640x480), config.png and exit.png with their _hover and
// _down states, folder_open.png and folder_closed.png (16x16), icon.png
// (256x256) and icon_16.png ... icon_256.png.

// Registers the pictures; call it before the first one is loaded. Safe to call
// more than once.
void initVelmoraAssets();
