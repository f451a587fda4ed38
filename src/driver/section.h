#pragma once
// The section of a run (--from, --to) and its layers (--solo, --mute): the one step that
// chooses which of a finished i-block's events reach the writers. The block is generated
// whole first, so the random sequence and every value stay as in the full run.

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_context.h"

namespace velk::driver {

// The summary figures of one block, as summariseBlock prints them.
struct BlockTotals {
  double secs = 0;     // from the first start to the latest end
  double beats = 0;    // from the first event's beat to the last's
  double end = 0;      // the latest end
  uint64_t count = 0;  // events counted
};

// Reads a bound: a beat ("32", "12.5") or seconds with "s" ("12.5s"), 0 or more. False when
// the text is not such a number (the bound is then left as it was).
bool readSectionBound(SectionBound& bound, std::string_view text);

// Adds the items of a comma-separated list to `list`: instrument numbers ("1,10") and block
// numbers with "#" ("#3"). False when an item is empty or not a whole number 0..32767.
bool readLayerList(LayerList& list, std::string_view text);

// Whether any of --from, --to, --solo and --mute was given.
bool sectionActive(const SectionSettings& section);

// Whether block `block` (numbered as the summaries count) of `instrument` reaches the outputs.
bool layerChosen(const SectionSettings& section, int32_t block, int32_t instrument);

// The seconds of `bound` on the tempo map: a beat as the one beat grid times it.
double boundSeconds(const SectionBound& bound, const tempo::TempoMap& map);

// Whether the bounds are in order (from before to). Only comparable here when both are in
// one unit; otherwise true, and the run compares them on its tempo map.
bool boundsInOrder(const SectionSettings& section);

// For a block whose events are in run.events, its instrument in run.iblock and its number
// in run.blockNumber: fills `whole` with the figures the summary gives without a section and
// leaves in the list only its chosen sounding events, shifted so the section starts at 0.
// `chosen` is false, with the list untouched, when the block has no sounding event (the
// writers then report it as without a section). kSelfReported after the message when the
// bounds, given in beats and in seconds, are out of order on the block's tempo map.
ErrorCode chooseSectionEvents(RunContext& run, BlockTotals& whole, bool& chosen);

// The text of a bound for messages: "beat 32" or "12.5 secs".
std::string describeBound(const SectionBound& bound);

// The section's line after the summaries, and its warnings (unless -s): a section that
// starts past the end of the piece, and solo or mute entries that no block matched.
void reportSection(RunContext& run);

}  // namespace velk::driver
