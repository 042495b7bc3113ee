// The numbers of the game's sprites, sounds and music module, and where the
// start-up finds each of them: the cuts of the sprite sheet and the font
// strip, and the playback rate of each sound.
//
// A sprite and the 3D sprite made from it share a number. assets/sprites.txt
// draws the sheet; a test checks that its images sit where kSpriteCuts cuts.
#pragma once

#include <algorithm>
#include <array>

// The loaded pictures: each is drawn to the back buffer once, and the
// sprites are cut from there.
constexpr int kSheetSprite = 0;      // grafik.bmp
constexpr int kFontStripSprite = 5;  // font.bmp

constexpr int kShipSprite = 1;
constexpr int kPlayerShotSprite = 4;
constexpr int kCrabSprite = 6;     // a green crab, claws to the left
constexpr int kDartSprite = 7;     // a red dart pointing left
constexpr int kEyeSprite = 8;      // a spiked purple eye
constexpr int kGunshipSprite = 9;  // an orange gunship with twin cannons
constexpr int kExplosionSprite = 10;

// Every sheet sprite is kSpriteSize square, cut from the sheet's top row at
// x. 33, 157 and 190 are not multiples of 32: those cuts overlap their
// neighbours, whose images leave the shared columns black.
struct SpriteCut {
  int number;
  int x;
  const char* image;  // its name in assets/sprites.txt
};
constexpr int kSpriteSize = 32;
constexpr std::array<SpriteCut, 7> kSpriteCuts{{
    {kShipSprite, 0, "ship"},
    {kPlayerShotSprite, 96, "player_shot"},
    {kCrabSprite, 33, "enemy_crab"},
    {kDartSprite, 128, "enemy_dart"},
    {kEyeSprite, 157, "enemy_eye"},
    {kGunshipSprite, 190, "enemy_gunship"},
    {kExplosionSprite, 64, "particle"},
}};
// The right edge of the rightmost cut: the sheet is at least this wide.
constexpr int SpriteSheetWidth() {
  int width = 0;
  for (const SpriteCut& cut : kSpriteCuts) width = std::max(width, cut.x + kSpriteSize);
  return width;
}

// Font glyphs are numbered by their character codes '0'..'Z', each
// kGlyphSize square, cut side by side from the font strip. Two of them
// double as objects: the enemy shot is the glyph of ';', the bonus that of
// '='.
constexpr int kFirstGlyph = '0';  // 48
constexpr int kLastGlyph = 'Z';   // 90
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;
constexpr int kGlyphSize = 16;
constexpr int kEnemyShotSprite = ';';  // 59
constexpr int kBonusSprite = '=';      // 61

// One sample (s1.wav) loaded as four sounds: the playback rate makes the
// difference.
constexpr int kFireSound = 0;     // a volley leaves the ship
constexpr int kHitSound = 1;      // a shot hits an enemy, or an enemy shot the ship
constexpr int kConfirmSound = 3;  // a menu choice is taken
constexpr int kCrashSound = 4;    // an enemy rams the ship, or a bonus is picked up
struct SoundSetting {
  int number;
  int hz;
};
constexpr std::array<SoundSetting, 4> kSounds{{
    {kFireSound, 50000},
    {kHitSound, 2000},
    {kConfirmSound, 90000},
    {kCrashSound, 1000},
}};
constexpr int kConfirmVolume = 40;  // the others play at full volume

constexpr int kMusicModule = 1;  // game.mod
