#include "output/picture_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "output/picture_layout.h"
#include "support/scratch_folder.h"
#include "support/text_run.h"

namespace velk::output {
namespace {

// One run of velk on `input` with -p and `options`, in a scratch folder of its own.
struct PictureRun {
  testing::ScratchFolder folder{"velk-picture"};
  int status = 0;
  std::string screen, score, picture;

  explicit PictureRun(const std::string& input, std::vector<std::string> options = {},
                      const std::string& inputName = "in.vk") {
    folder.write(inputName, input);
    bool midi = !options.empty() && (options[0] == "-m" || options[0] == "-M");
    options.insert(options.end(), {"-p", folder.path("pic.svg"), folder.path(inputName),
                                   folder.path(midi ? "out.mid" : "out.sco")});
    testing::TextRun t;
    status = t.runWith(options);
    screen = t.screen();
    score = folder.read(midi ? "out.mid" : "out.sco");
    picture = folder.read("pic.svg");
  }
};

// The score of the same run without -p.
std::string scoreWithout(const std::string& input) {
  testing::ScratchFolder folder("velk-picture");
  folder.write("in.vk", input);
  testing::TextRun t;
  EXPECT_EQ(t.runWith({folder.path("in.vk"), folder.path("out.sco")}), 0);
  return folder.read("out.sco");
}

struct NoteRect {
  double x, y, width, height;
  std::string attributes;  // everything after the size
  std::string title;
};

std::vector<NoteRect> noteRects(const std::string& svg) {
  static const std::regex note(
      "<rect class=\"note\" x=\"([^\"]*)\" y=\"([^\"]*)\" width=\"([^\"]*)\" height=\"([^\"]*)\"([^>]*)>"
      "<title>([^<]*)</title></rect>");
  std::vector<NoteRect> notes;
  for (std::sregex_iterator i(svg.begin(), svg.end(), note), end; i != end; ++i)
    notes.push_back({std::stod((*i)[1]), std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4]), (*i)[5],
                     (*i)[6]});
  return notes;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The middle of the row that the axis label `name` stands at (labels sit 4 below it).
double labelRow(const std::string& svg, const std::string& name) {
  std::smatch m;
  std::regex label("<text x=\"[^\"]*\" y=\"([^\"]*)\" class=\"label\" text-anchor=\"end\">" + name + "</text>");
  if (!std::regex_search(svg, m, label)) return NAN;
  return std::stod(m[1]) - 4;
}

// Every attribute of the document is a number or a word: none holds a "nan" or an "inf".
void expectNoBrokenNumbers(const std::string& svg) {
  static const std::regex broken("=\"[^\"]*(nan|inf)[^\"]*\"", std::regex::icase);
  std::smatch m;
  EXPECT_FALSE(std::regex_search(svg, m, broken)) << m.str();
}

void expectWholeDocument(const std::string& svg) {
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1200 ", 0), 0u)
      << svg.substr(0, 200);
  ASSERT_GE(svg.size(), 7u);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  expectNoBrokenNumbers(svg);
}

constexpr const char* kTwoBlocks =
    "te(90)\n"
    "i1 = 6 0 4 {\n"
    "p2 rh 8 -8 4\n"  // a rest between the notes
    "p3 .9\n"
    "p4 db < 60 70 >\n"
    "p5 (op) no c4:e4:g4 d4 r f4\n"
    "p6 < .2 .8 >\n"
    "}\n"
    "i2 = 5 2 -3 {\n"
    "p2 .5\n"
    "p3 1\n"
    "p4 1000\n"
    "p5 (hz) no a4\n"
    "}\n";

TEST(PictureWriter, LeavesTheScoreAsItIsAndDrawsEveryStatement) {
  PictureRun r(kTwoBlocks, {}, "tune & <co>.vk");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(r.score, scoreWithout(kTwoBlocks));
  expectWholeDocument(r.picture);
  std::vector<NoteRect> notes = noteRects(r.picture);
  EXPECT_EQ(notes.size(), count(r.score, "\ni"));
  EXPECT_EQ(notes.size(), count(r.picture, "class=\"note\""));
  // Each title is the note's score line, its block and its note name.
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].title, "i1    0.000  0.300   999.000  8.000     0.200\n#1 c4");
  EXPECT_NE(r.score.find("\ni1    0.000  0.300   999.000  8.000     0.200 \n"), std::string::npos);
  EXPECT_NE(r.picture.find("tune &amp; &lt;co&gt;.vk"), std::string::npos);
  EXPECT_NE(r.picture.find(">i1, 5 notes<"), std::string::npos);
  EXPECT_NE(r.picture.find(">i2, 3 notes<"), std::string::npos);
  EXPECT_NE(r.screen.find("\nPicture\t= \"" + r.folder.path("pic.svg") + "\"\n"), std::string::npos);
}

TEST(PictureWriter, ChordNotesStandOverEachOtherJoinedByALine) {
  PictureRun r("i1 = 5 0 1 {\np2 1\np3 1\np4 1000\np5 (op) no c4:e4:g4\n}\n");
  std::vector<NoteRect> notes = noteRects(r.picture);
  ASSERT_EQ(notes.size(), 3u);
  for (const NoteRect& n : notes) EXPECT_EQ(n.x, notes[0].x);
  EXPECT_GT(notes[0].y, notes[1].y);  // e4 above c4, g4 above e4
  EXPECT_GT(notes[1].y, notes[2].y);
  EXPECT_EQ(count(r.picture, "stroke-width=\"1.5\"/>"), 1u);  // the chord's line
}

// The roll reads p5 by its output specifier: every case draws its note in the row of c4.
TEST(PictureWriter, PitchReadByTheOutputSpecifier) {
  struct Case {
    const char* p5;
    bool midi;
    const char* row;
  };
  const Case cases[] = {
      {"p5 (op) no c4", false, "c4"}, {"p5 (od) no c4", false, "c4"}, {"p5 (hz) no c4", false, "c4"},
      {"p5 no c4", false, "c4"},      {"p5 48", false, "c4"},         {"p5 (in) 48.4", false, "c4"},
      {"p5 no c4", true, "c4"},       {"p5 60", true, "c4"},          {"p5 (xx) no c4", false, "no p5"},
      {"", false, "no p5"},
  };
  for (const Case& c : cases) {
    std::string p5 = c.p5;
    std::string input = std::string("i1 = ") + (p5.empty() ? "4" : "5") + " 0 1 {\np2 1\np3 1\np4 1000\n" + p5 +
                        (p5.empty() ? "" : "\n") + "}\n";
    PictureRun r(input, c.midi ? std::vector<std::string>{"-m"} : std::vector<std::string>{});
    std::vector<NoteRect> notes = noteRects(r.picture);
    ASSERT_EQ(notes.size(), 1u) << c.p5;
    double row = labelRow(r.picture, c.row);
    EXPECT_NEAR(notes[0].y + notes[0].height / 2, row, 0.6) << c.p5 << (c.midi ? " -m" : "");
  }
}

TEST(PictureWriter, MidiNotesShowWhatTheFileHolds) {
  PictureRun r("i1 = 5 0 1 {\np2 1\np3 1\np4 db 90\np5 no c4\n}\n", {"-m"});
  EXPECT_EQ(r.status, 0) << r.screen;
  std::vector<NoteRect> notes = noteRects(r.picture);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].title, "i1 0.000 1.000 velocity 122 key 60\n#1 c4");
}

// Loudness: the loudest note of the picture darkest, the faintest palest, never invisible.
TEST(PictureWriter, FourthFieldShadesTheBars) {
  PictureRun r("i1 = 5 0 3 {\np2 1\np3 1\np4 db 60 80 70\np5 no c4\n}\n");
  std::vector<NoteRect> notes = noteRects(r.picture);
  ASSERT_EQ(notes.size(), 3u);
  auto opacity = [](const NoteRect& n) {
    std::smatch m;
    std::regex_search(n.attributes, m, std::regex("fill-opacity=\"([0-9.]+)\""));
    return std::stod(m[1]);
  };
  EXPECT_EQ(opacity(notes[0]), 0.3);
  EXPECT_EQ(opacity(notes[1]), 1.0);
  EXPECT_GT(opacity(notes[2]), 0.5);
  EXPECT_LT(opacity(notes[2]), 0.8);
}

// A long piece keeps a colour per block past the palette: the blocks of the legend stay
// well apart, and no two of many blocks share a colour.
TEST(PictureWriter, EveryBlockHasAColourOfItsOwn) {
  auto distance = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  const size_t legendBlocks = kLegendColumns * kLegendRows;
  for (size_t i = 0; i < 200; ++i) {
    Rgb c = blockColour(i);
    EXPECT_LT(c.r + c.g + c.b, 3 * 215) << "block " << i << " is too light to shade";
    for (size_t j = 0; j < i; ++j) {
      Rgb d = blockColour(j);
      if (i < legendBlocks) EXPECT_GE(distance(c, d), 30) << "blocks " << j << " and " << i;
      else EXPECT_FALSE(c == d) << "blocks " << j << " and " << i;
    }
  }
}

TEST(PictureWriter, ValuesOffThePictureAreClippedAndMarked) {
  // p5 far above and below the window.
  PictureRun r("i1 = 5 0 4 {\np2 1\np3 1\np4 1000\np5 < 48 1000 -500 50 >\n}\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  expectWholeDocument(r.picture);
  std::vector<NoteRect> notes = noteRects(r.picture);
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_NE(notes[1].attributes.find("stroke: #d40000"), std::string::npos);
  EXPECT_NE(notes[2].attributes.find("stroke: #d40000"), std::string::npos);
  EXPECT_EQ(notes[0].attributes.find("stroke: #d40000"), std::string::npos);
  EXPECT_LT(notes[1].y, notes[0].y);  // at the top edge
  EXPECT_GT(notes[2].y, notes[3].y);  // at the bottom edge
  EXPECT_NE(notes[1].title.find("pitch off the roll"), std::string::npos);
  EXPECT_EQ(count(r.picture, "class=\"clip\""), 2u);
  EXPECT_NE(r.picture.find(">Red: 2 values off the picture"), std::string::npos);
  // A score refuses values that are not numbers; a MIDI file, which leaves p6 out, lets
  // them reach the picture: p6 not a number (infinity times zero) in all four events.
  PictureRun midi(
      "i1 = 6 0 4 {\np2 1\np3 1\np4 1000\np5 48\n"
      "p6 ex(T 1 [p4 * 100000000000000000000 * 100000000000000000000 * 100000000000000000000 * 0])\n}\n",
      {"-M"});
  EXPECT_EQ(midi.status, 0) << midi.screen;
  expectWholeDocument(midi.picture);
  EXPECT_NE(midi.picture.find(">Red: 4 values off the picture"), std::string::npos);
}

TEST(PictureWriter, DensityImagePastTheLimit) {
  auto input = [](uint64_t events) {
    return "i1 = 5 0 -" + std::to_string(events) + " {\np2 .01\np3 .02\np4 1000\np5 no c4 d e\n}\n";
  };
  PictureRun single(input(kMaxSingleNotes));
  EXPECT_EQ(count(single.picture, "class=\"note\""), kMaxSingleNotes);
  EXPECT_EQ(count(single.picture, "<image "), 0u);
  PictureRun dense(input(kMaxSingleNotes + 1));
  expectWholeDocument(dense.picture);
  EXPECT_EQ(count(dense.picture, "class=\"note\""), 0u);
  EXPECT_EQ(count(dense.picture, "<image "), 2u);  // the roll and the strip of p4
  EXPECT_NE(dense.picture.find("href=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  EXPECT_NE(dense.picture.find(">More than 20,000 notes: the notes are drawn as density"), std::string::npos);
  EXPECT_LT(dense.picture.size(), single.picture.size() / 10);
}

// The fill of every block's group of notes, in the order of the blocks.
std::vector<std::string> groupFills(const std::string& svg) {
  static const std::regex group("<g fill=\"(#[0-9a-f]{6})\">");
  std::vector<std::string> fills;
  for (std::sregex_iterator i(svg.begin(), svg.end(), group), end; i != end; ++i) fills.push_back((*i)[1]);
  return fills;
}

double opacityOf(const NoteRect& n) {
  std::smatch m;
  std::regex_search(n.attributes, m, std::regex("fill-opacity=\"([0-9.]+)\""));
  return std::stod(m[1]);
}

// The blocks of one instrument share its colour and its entry of the legend; each block is
// shaded against its own loudest note, so a quiet layer is as visible as a loud one.
TEST(PictureWriter, ColourPerInstrumentAndShadePerBlock) {
  PictureRun r(
      "i1 = 5 0 2 {\np2 1\np3 1\np4 db 80 90\np5 no c4\n}\n"
      "i2 = 5 0 2 {\np2 1\np3 1\np4 db 52 64\np5 no e4\n}\n"
      "i1 = 5 2 1 {\np2 1\np3 1\np4 db 80\np5 no g4\n}\n");
  std::vector<std::string> fills = groupFills(r.picture);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0], fills[2]);
  EXPECT_NE(fills[0], fills[1]);
  EXPECT_EQ(count(r.picture, "<rect class=\"legend\""), 2u);
  EXPECT_NE(r.picture.find(">i1, 2 i-blocks, 3 notes<"), std::string::npos);
  std::vector<NoteRect> notes = noteRects(r.picture);
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(opacityOf(notes[1]), 1.0);  // 90 dB, the first block's loudest
  EXPECT_EQ(opacityOf(notes[3]), 1.0);  // 64 dB, the quiet block's loudest
  EXPECT_EQ(opacityOf(notes[2]), 0.3);  // 52 dB, its faintest
}

// Past the limit only the large blocks become density: a sparse block beside a dense one
// keeps its notes and its chord lines.
TEST(PictureWriter, DensityPerBlock) {
  PictureRun r("i1 = 5 0 -" + std::to_string(kMaxSingleNotes + 1) +
               " {\np2 .01\np3 .02\np4 1000\np5 no c4 d e\n}\n"
               "i2 = 5 0 -45 {\np2 .5\np3 .4\np4 1000\np5 no < c5:e:g d5:f:a >\n}\n");
  expectWholeDocument(r.picture);
  EXPECT_EQ(count(r.picture, "class=\"note\""), 135u);  // 45 chords of three
  EXPECT_EQ(count(r.picture, "<image "), 2u);  // the roll and the strip of p4
  EXPECT_EQ(count(r.picture, "stroke-width=\"1.5\"/>"), 45u);  // the chords' lines
  EXPECT_NE(r.picture.find(">Past 20,000 notes, the largest i-blocks are drawn as density"), std::string::npos);
}

// The bars of the meter under the seconds: at 120 beats a minute in 3/4, a bar every 1.5 s.
TEST(PictureWriter, BarsOfTheMeterUnderTheSeconds) {
  PictureRun r("te(120)\ni1 = 5 0 12 {\np2 1\np3 1\np4 1000\np5 no c4\n}\n", {"--meter", "3/4"});
  static const std::regex bar("<text class=\"label bar-number\" x=\"([^\"]*)\" y=\"[^\"]*\" text-anchor=\"middle\">([0-9]+)</text>");
  std::vector<std::pair<double, int>> bars;
  for (std::sregex_iterator i(r.picture.begin(), r.picture.end(), bar), end; i != end; ++i)
    bars.push_back({std::stod((*i)[1]), std::stoi((*i)[2])});
  ASSERT_EQ(bars.size(), 5u);  // 12 beats: bars 1 to 4, and the end of the fourth
  double perSecond = (kRight - kLeft) / 6.0;
  for (size_t k = 0; k < bars.size(); ++k) {
    EXPECT_EQ(bars[k].second, static_cast<int>(k) + 1);
    EXPECT_NEAR(bars[k].first, kLeft + 1.5 * static_cast<double>(k) * perSecond, 0.06);
  }
  EXPECT_EQ(count(r.picture, "class=\"beats\""), 1u);
}

// Pieces whose beats pass any bar number a double holds exactly, far from the start or over a
// huge span, are drawn without a bar axis, at once: no counter wraps and no loop runs away.
TEST(PictureWriter, NoBarAxisPastTheCountableBars) {
  for (const char* input : {"i1 = 4 9999999999999999999999999999999 -2 {\np2 1\np3 1\np4 1\n}\n",
                            "i2 = 5 0 -5 {\np2 100000000000000000000000000\np3 1\np4 1000\np5 48\n}\n"}) {
    PictureRun r(input);
    expectWholeDocument(r.picture);
    EXPECT_EQ(count(r.picture, "bar-number"), 0u) << input;
  }
}

// A strip of decibels, read ("db" input) or written ("db" output), is labelled and scaled
// in dB; a field of plain amplitudes keeps its linear axis.
TEST(PictureWriter, DecibelStrips) {
  PictureRun r("i1 = 7 0 2 {\np2 1\np3 1\np4 1000\np5 no c4\np6 db 40 80\np7 (db) 100 10000\n}\n");
  EXPECT_NE(r.picture.find(">p6 (dB)<"), std::string::npos);
  EXPECT_NE(r.picture.find(">p7 (dB)<"), std::string::npos);
  EXPECT_NE(r.picture.find(">p4<"), std::string::npos);
  // The axis of p6 runs from about 40 to 80 dB, not from 99 to 9999.
  EXPECT_NE(r.picture.find(">60</text>"), std::string::npos);
  EXPECT_EQ(r.picture.find(">8000</text>"), std::string::npos);
}

// The tempo lane draws the curve itself, from the slowest tempo at its foot to the fastest
// at its head.
TEST(PictureWriter, TempoLaneDrawsTheCurve) {
  PictureRun r("te(0 4 60 120 f)\ni1 = 5 0 6 {\np2 1\np3 .5\np4 1000\np5 no c4\n}\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.picture, m, std::regex("<path class=\"tempo-curve\"[^>]* d=\"M([0-9.]+) ([0-9.]+)L")));
  EXPECT_EQ(std::stod(m[1]), kLeft);
  double first = std::stod(m[2]);
  std::string d = r.picture.substr(static_cast<size_t>(m.position(0)), r.picture.find("\"/>", static_cast<size_t>(m.position(0))) - static_cast<size_t>(m.position(0)));
  double last = std::stod(d.substr(d.rfind(' ') + 1));
  EXPECT_GT(first, last + 20);  // 60 at the foot, 120 at the head
}

// A tempo change is marked where the notes show it: the end of a change at beat 4 lies at
// the start of the note at beat 4, which the change itself has moved.
TEST(PictureWriter, TempoChangesMarkedOnTheTimeAxis) {
  PictureRun r("te(0 4 60 120 f)\ni1 = 5 0 6 {\np2 1\np3 .5\np4 1000\np5 no c4\n}\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  std::vector<NoteRect> notes = noteRects(r.picture);
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_NE(r.picture.find(">\xE2\x99\xA9 = 60 \xE2\x86\x92 120</text>"), std::string::npos);
  std::regex line("<line class=\"tempo\" x1=\"([^\"]*)\"");
  std::vector<double> marks;
  for (std::sregex_iterator i(r.picture.begin(), r.picture.end(), line), end; i != end; ++i)
    marks.push_back(std::stod((*i)[1]));
  ASSERT_EQ(marks.size(), 2u);  // the change's end, then its start
  EXPECT_NEAR(marks[0], notes[4].x, 0.11);
  EXPECT_NEAR(marks[1], notes[0].x, 0.11);
}

// A change that ends between two notes ends in proportion between their starts, whether the
// picture reads the score's notes, -m's note-ons or -M's notes of the whole piece.
TEST(PictureWriter, TempoChangeBetweenNotesLiesBetweenTheirStarts) {
  for (const char* option : {"", "-m", "-M"}) {
    SCOPED_TRACE(option);
    std::vector<std::string> options;
    if (*option) options.push_back(option);
    PictureRun r("te(0 4 60 120 f)\ni1 = 5 0 6 {\np2 1.5\np3 .5\np4 1000\np5 no c4\n}\n", options);
    EXPECT_EQ(r.status, 0) << r.screen;
    std::vector<NoteRect> notes = noteRects(r.picture);
    ASSERT_EQ(notes.size(), 4u);  // at beats 0, 1.5, 3 and 4.5
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.picture, m, std::regex("<line class=\"tempo\" x1=\"([^\"]*)\"")));
    EXPECT_NEAR(std::stod(m[1]), notes[2].x + (notes[3].x - notes[2].x) * 2 / 3, 0.2);  // beat 4
  }
}

TEST(PictureWriter, NoTempoMarksWithoutTe) {
  PictureRun r("i1 = 5 0 2 {\np2 1\np3 1\np4 1000\np5 no c4\n}\n");
  EXPECT_EQ(count(r.picture, "class=\"tempo\""), 0u);
}

TEST(PictureWriter, EveryOtherFieldHasAStrip) {
  PictureRun r("i1 = 8 0 2 {\np2 1\np3 1\np4 1000\np5 no c4\np6 .5\np7 (xx) 3\np8 (op) no e4 g4\n}\n");
  EXPECT_NE(r.picture.find(">p4</text>"), std::string::npos);
  EXPECT_NE(r.picture.find(">p6</text>"), std::string::npos);
  EXPECT_EQ(r.picture.find(">p7</text>"), std::string::npos);  // "xx": not in the score
  EXPECT_NE(r.picture.find(">p8</text>"), std::string::npos);
  EXPECT_EQ(r.picture.find(">p5</text>"), std::string::npos);  // the roll shows it
  // p8 holds pitches: its axis is labelled by note names.
  size_t strip = r.picture.find(">p8</text>");
  EXPECT_NE(r.picture.find(">e4</text>", strip), std::string::npos);
}

TEST(PictureWriter, RunWithoutBlocksStillGivesAPicture) {
  PictureRun r("rs(1)\n");
  EXPECT_EQ(r.status, 0) << r.screen;
  expectWholeDocument(r.picture);
  EXPECT_NE(r.picture.find(">No i-block was written: there is nothing to draw.</text>"), std::string::npos);
}

// A failed run leaves the picture of the blocks its score holds.
TEST(PictureWriter, FailedRunDrawsTheBlocksWritten) {
  PictureRun r("i1 = 5 0 1 {\np2 1\np3 1\np4 1000\np5 no c4\n}\ni2 = 5 0 1 {\np2 1\np3 1\np9 1\n}\n");
  EXPECT_EQ(r.status, 1);
  expectWholeDocument(r.picture);
  EXPECT_EQ(noteRects(r.picture).size(), 1u);
}

}  // namespace
}  // namespace velk::output
