#pragma once

// Moves every star one step left, then draws the dark blue playfield band
// (rows 100..499), its two purple border lines (rows 100 and 500) and the
// stars with plain 2D drawing. Called once per frame of every screen, after
// the frame is cleared and before its 3D-sprite pass.
void DrawBackground();
