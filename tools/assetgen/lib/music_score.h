// The music score: a small text notation compiled into a tracker module.
//
//   title <text>                 module title (20 characters at most)
//   speed <ticks>  tempo <bpm>   written at the first row of the song
//   vibrato <xy>                 the hex parameter that '~' uses
//   instrument <n> <name> <kind> key=value ...    (see instrument_synth.h)
//   hit <c> <instrument> <note> [v<volume>]       a one-letter drum name
//   track <name> [instrument]    tokens follow, up to the word "end" (on
//                                the same line or at the end of a later one)
//   pattern <name> <track|-> <track|-> <track|-> <track|->
//   order <pattern> ...          may be repeated; the lines join up
//   loop <order index>           where the song jumps back to after its end
//
// Track tokens, each one or more rows long (":rows", default: the last given
// in this track, 1 at the start); the rows of a track add up to 64:
//   C2 F#3 ...     a note (octaves 1 to 3) on the current instrument
//   k s h          a drum hit defined with "hit"
//   -              nothing new: the previous note goes on
//   x              silence (volume 0)
//   @name          switch instrument (takes no row)
//   $name / $name+5 / $name-2     another track, transposed by semitones
//   [ ... ]3       repeat the tokens inside three times
// and after a note or hit: v<0..64> volume, ~ vibrato from the third row,
// ^xy arpeggio on every row, >x volume slide down on the following rows.
// A '#' at the start of a word starts a comment.
#pragma once

#include <string>

#include "tools/assetgen/lib/mod_writer.h"

namespace zorvex::assetgen {

// Same text, same module. False with "line N: reason" on a mistake.
bool CompileScore(const std::string& text, Module& module, std::string& error);

}  // namespace zorvex::assetgen
