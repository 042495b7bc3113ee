// Synthesised tracker instruments: looped single-waveform voices (pulse, saw,
// triangle) and one-shot drums (kick, snare, hat).
#pragma once

#include <map>
#include <string>

#include "tools/assetgen/lib/mod_writer.h"

namespace zorvex::assetgen {

// kind names the voice; params holds its settings by name (see the tables in
// instrument_synth.cpp for the names and defaults). Fills data, volume and
// loop of out; false with a reason for an unknown kind or setting.
bool SynthesiseInstrument(const std::string& kind, const std::map<std::string, double>& params,
                          ModInstrument& out, std::string& error);

}  // namespace zorvex::assetgen
