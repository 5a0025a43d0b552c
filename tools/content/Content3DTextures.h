#pragma once
// Procedural textures of the 3D content: the figure's skin, hair and towel, the face cut-out,
// the sauna's wood, stone and sooty metal, the birch whisk marker and the steam puff. All are
// pure functions of their parameters (hashed value noise, no random state), so every run gives
// the same pixels.
#include "tools/content/ContentIO.h"

RgbaImage skinTexture();            // plain skin, faint blotches
RgbaImage headTexture();            // skin with dark hair on the crown and the back (lathe u/v)
RgbaImage towelTexture();           // white terry cloth with two blue stripes near the hem
RgbaImage thighTexture();           // towel hem over the upper third, skin below
RgbaImage faceTexture();            // alpha cut-out: eyes, brows, nose shadow, mouth
RgbaImage woodTexture(int variant); // planks: 0 pale walls/floor, 1 benches, 2 dark trim
RgbaImage stoneTexture();           // grey-brown mottled stone
RgbaImage metalTexture();           // soot-dark stove steel
RgbaImage vihtaTexture();           // birch whisk with leaves on transparent ground
RgbaImage steamTexture();           // soft white puff fading to black and clear at the rim
