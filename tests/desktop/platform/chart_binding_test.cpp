// The chart binding without a window: what a sequence of calls leaves in the
// record, 32-bit point addresses, the "no point" value, the pixel answers
// from the chart's rectangle, and the chart file (export, import, refusal).
#include "platform/chart_binding.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/chart_file.h"
#include "platform/message_box.h"
#include "support/file_size_limit.h"

using namespace chart_codes;

namespace {

struct Notification {
  ChartHandle chart;
  int child_id;
  int code;
};

// Keeps the notifications in the order they arrive. The stored handle is for comparing only: after
// a destroy notification it names a chart that is gone.
class RecordingParent : public ChartParent {
 public:
  void chart_notification(ChartHandle chart, int child_id, int code) override {
    seen.push_back({chart, child_id, code});
  }
  std::vector<Notification> seen;
};

// Owns a chart for a test; destroys it at the end.
struct ChartFixture {
  explicit ChartFixture(std::uint32_t style = 0x01C04D08u, int child = 57410, int width = 400,
                        int height = 300) {
    // The chart reports to parent up to its destruction. The destructor body runs before the
    // members go away, so parent is still alive when chart_destroy notifies it.
    handle = chart_create(style, -1, &parent, 0, 0, width, height, 0, 0, child);
  }
  ~ChartFixture() { chart_destroy(handle); }
  const ChartRecord& record() const { return handle->record(); }
  RecordingParent parent;
  ChartHandle handle = nullptr;
};

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Points 1, 2, 3 of one series on a value axis from 0 to 4.
void send_one_to_three(ChartHandle h) {
  // Only the Y block is opened. With no X values set, the points fall back to x = p + 1, so they
  // lie at (1, 1), (2, 2) and (3, 3).
  chart_open_data(h, kBlockValues, 1, 3);
  for (int p = 0; p < 3; ++p) chart_set_value(h, 0, p, p + 1.0);
  chart_close_data(h, kBlockValues);
  chart_set_axis(h, kAxisYMinimum, 0.0);
  chart_set_axis(h, kAxisYMaximum, 4.0);
}

// Sends the calls of a whole plot, then compares the record field by field. The Y, X and constants
// blocks are open at the same time, and titles, labels and settings arrive before the data blocks
// are closed, so neither an open block nor the order may lose a call.
TEST(ChartBinding, RecordKeepsEveryCallOfALinePlotSequence) {
  ChartFixture f;
  const ChartHandle h = f.handle;
  ASSERT_NE(h, nullptr);
  chart_send(h, 0x69, 0, 0x80);
  ASSERT_TRUE(chart_open_data(h, kBlockValues, 2, 3));
  ASSERT_TRUE(chart_open_data(h, kBlockXValues, 2, 3));
  const double y[2][3] = {{1.0, 2.0, 3.0}, {4.0, kNoPoint, 0.5}};
  for (int p = 0; p < 3; ++p) {
    for (int s = 0; s < 2; ++s) EXPECT_TRUE(chart_set_value(h, s, p, y[s][p]));
  }
  for (int p = 0; p < 3; ++p) {
    for (int s = 0; s < 2; ++s) EXPECT_TRUE(chart_set_x_value(h, s, p, p + 1));
  }
  chart_send(h, kDecimals, 0, 0);
  // For decimals the last argument is the key and the one before it the value: (1, 2) is stored as
  // {2, 1}. Style flags, legends and titles take the key first.
  chart_send(h, kDecimals, 1, 2);
  chart_send(h, kStyleFlags, 0, 0x40000000);
  chart_send(h, kLegend, 0, "V1");
  chart_send(h, kLegend, 1, QStringLiteral("V2"));
  chart_send(h, 0x67, 1, 2);
  chart_set_axis(h, kAxisYMaximum, 4.5);
  chart_set_axis(h, kAxisYMinimum, 0.0);
  chart_set_axis(h, kAxisYStep, 0.5);
  ASSERT_TRUE(chart_open_data(h, kBlockConstants, 1));
  EXPECT_TRUE(chart_set_constant(h, 0, 1.0));
  EXPECT_FALSE(chart_set_constant(h, 1, 2.0));
  EXPECT_TRUE(chart_close_data(h, kBlockConstants));
  chart_send(h, kTitle, 2, "Line plot");
  chart_send(h, kTitle, 3, "Data Points");
  for (const int w : {2, 3, 0}) chart_send(h, kTitleFont, w, 0x109);
  chart_send(h, kPointLabel, 4, "p5");
  chart_send(h, kXTickLabel, 0, "1");
  chart_send(h, kReadout, 0, "read out");
  chart_send(h, 0x55, 1, 0x800008);  // a code with no meaning here
  chart_send(h, 0x77, 9, "kept text");
  EXPECT_TRUE(chart_close_data(h, kBlockValues));
  EXPECT_TRUE(chart_close_data(h, kBlockXValues));

  const ChartRecord& r = f.record();
  EXPECT_EQ(r.style, 0x01C04D08u);
  EXPECT_EQ(r.chart_type(), kTypeLine);
  EXPECT_EQ(r.child_id, 57410);
  EXPECT_EQ(r.rect, (ChartRect{0, 0, 400, 300}));
  EXPECT_EQ(r.y.series, 2);
  EXPECT_EQ(r.y.points, 3);
  EXPECT_FALSE(r.y.open);
  EXPECT_FALSE(r.x.open);
  for (int s = 0; s < 2; ++s) {
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(bits(r.y_value(s, p)), bits(y[s][p])) << s << "," << p;
      EXPECT_EQ(chart_value_at(h, s, p, kValueY), y[s][p]);
      EXPECT_EQ(chart_value_at(h, s, p, kValueX), p + 1.0);
    }
  }
  EXPECT_EQ(r.decimals, (std::map<std::int64_t, std::int32_t>{{0, 0}, {2, 1}}));
  EXPECT_EQ(r.flags, (std::map<std::int32_t, std::int64_t>{{0, 0x40000000}}));
  EXPECT_EQ(chart_send(h, kStyleFlags, 0, 0), 0x40000000);  // l 0 reads
  EXPECT_EQ(r.legends, (std::map<std::int32_t, QString>{{0, "V1"}, {1, "V2"}}));
  EXPECT_EQ(r.axis, (std::map<std::int32_t, double>{{0, 0.0}, {1, 4.5}, {2, 0.5}}));
  EXPECT_EQ(r.constants.entries, std::vector<double>{1.0});
  EXPECT_FALSE(r.constants.open);
  EXPECT_EQ(r.title(2), "Line plot");
  EXPECT_EQ(r.title(3), "Data Points");
  EXPECT_EQ(r.title(0), "");
  EXPECT_EQ(r.title_fonts, (std::map<std::int32_t, std::int64_t>{{0, 0x109}, {2, 0x109}, {3, 0x109}}));
  EXPECT_EQ(r.point_labels.at(4), "p5");
  EXPECT_EQ(r.x_tick_labels.at(0), "1");
  EXPECT_EQ(r.readout, "read out");
  using Key = std::pair<std::int32_t, std::int64_t>;
  // Numeric codes without a field of their own end up here under the code and the argument after
  // it, so 0x55 with 1 and 0x800008 is the entry {{0x55, 1}, 0x800008}. Text goes to text_settings
  // under the same kind of key.
  EXPECT_EQ(r.settings,
            (std::map<Key, std::int64_t>{{{0x55, 1}, 0x800008}, {{0x67, 1}, 2}, {{0x69, 0}, 0x80}}));
  EXPECT_EQ(r.text_settings.at(Key{0x77, 9}), "kept text");
  const std::int64_t counts = chart_send(h, kCounts, 0, 0);
  EXPECT_EQ(chart_low(counts), 2);
  EXPECT_EQ(chart_high(counts), 3);
  QString label;
  chart_send(h, kPointLabelRead, 4, &label);
  EXPECT_EQ(label, "p5");
  EXPECT_EQ(chart_send(h, kHit, 0, 0), -1);  // no mouse event yet
}

TEST(ChartBinding, DestroyNotifiesTheParentOnceWithTheChildId) {
  RecordingParent parent;
  const ChartHandle h = chart_create(0x02400D06u, -1, &parent, 0, 0, 100, 100, 0, 0, 57411);
  chart_destroy(h);
  ASSERT_EQ(parent.seen.size(), 1u);
  EXPECT_EQ(parent.seen[0].chart, h);
  EXPECT_EQ(parent.seen[0].child_id, 57411);
  EXPECT_EQ(parent.seen[0].code, kNotifyDestroyed);
  chart_destroy(nullptr);  // nothing
  EXPECT_EQ(parent.seen.size(), 1u);
}

TEST(ChartBinding, PointAddressesAndCountsAreThirtyTwoBit) {
  ChartFixture f;
  ASSERT_TRUE(chart_open_data(f.handle, kBlockValues, 1, 70000));
  EXPECT_TRUE(chart_set_value(f.handle, 0, 69999, 5.0));
  EXPECT_EQ(chart_value_at(f.handle, 0, 69999, kValueY), 5.0);
  // 69999 in 16 bits would be 4463.
  EXPECT_EQ(bits(chart_value_at(f.handle, 0, 4463, kValueY)), bits(kNoPoint));
  // Valid addresses here are series 0 and points 0 to 69999. A write one past either count, or to
  // a negative series, is refused; a read one past the points gives the no-point value.
  EXPECT_FALSE(chart_set_value(f.handle, 0, 70000, 1.0));
  EXPECT_FALSE(chart_set_value(f.handle, 1, 0, 1.0));
  EXPECT_FALSE(chart_set_value(f.handle, -1, 0, 1.0));
  EXPECT_EQ(bits(chart_value_at(f.handle, 0, 70000, kValueY)), bits(kNoPoint));
  const std::int64_t counts = chart_send(f.handle, kCounts, 0, 0);
  EXPECT_EQ(chart_low(counts), 1);
  EXPECT_EQ(chart_high(counts), 70000);
  // A negative low half must not carry into the high half: a plain sign extension of -1 to 64 bits
  // would set all the upper bits and spoil 69999.
  EXPECT_EQ(chart_high(chart_pack(-1, 69999)), 69999);
  EXPECT_EQ(chart_low(chart_pack(-1, 69999)), -1);
}

TEST(ChartBinding, NoPointValueAndBlocksThatGrow) {
  // FLT_MAX widened to a double, as the plots pass it.
  EXPECT_EQ(bits(kNoPoint), 0x47EFFFFFE0000000ull);
  EXPECT_TRUE(is_no_point(kNoPoint));
  EXPECT_TRUE(is_no_point(-kNoPoint));
  EXPECT_FALSE(is_no_point(3.4e38));
  ChartFixture f;
  ASSERT_TRUE(chart_open_data(f.handle, kBlockValues, 1, 2));
  chart_set_value(f.handle, 0, 0, 7.0);
  chart_set_value(f.handle, 0, 1, kNoPoint);
  // Opening again with more series keeps what stays, new cells draw nothing.
  ASSERT_TRUE(chart_open_data(f.handle, kBlockValues, 2, 3));
  EXPECT_EQ(chart_value_at(f.handle, 0, 0, kValueY), 7.0);
  EXPECT_EQ(bits(chart_value_at(f.handle, 0, 1, kValueY)), bits(kNoPoint));
  EXPECT_EQ(bits(chart_value_at(f.handle, 1, 2, kValueY)), bits(kNoPoint));
  // Opened with no count, the values stay as they are to be changed.
  ASSERT_TRUE(chart_open_data(f.handle, kBlockValues, 0, 0));
  // Counts of 0 and 0 mean reopen for changes: the block stays 2 by 3 with its 6 cells, and the
  // write below turns the 7.0 at (0, 0) into a gap.
  EXPECT_EQ(f.record().y.series, 2);
  EXPECT_EQ(f.record().y.points, 3);
  chart_set_value(f.handle, 0, 0, kNoPoint);
  ASSERT_TRUE(chart_close_data(f.handle, kBlockValues));
  EXPECT_EQ(bits(chart_value_at(f.handle, 0, 0, kValueY)), bits(kNoPoint));
  EXPECT_EQ(f.record().y.values.size(), 6u);
  // No X value set: point p sits at p + 1.
  EXPECT_EQ(f.record().x_position(0, 2), 3.0);
  EXPECT_FALSE(chart_open_data(f.handle, 9, 1, 1));
  EXPECT_FALSE(chart_open_data(f.handle, kBlockValues, -1, 1));
}

TEST(ChartBinding, PixelAnswersWithoutAWindowComeFromTheRectangle) {
  ChartFixture f(0x01C04D08u, 57410, 400, 300);
  const ChartHandle h = f.handle;
  send_one_to_three(h);
  // The corner and size answers cover the whole chart rectangle, 400 by 300. The margins are not
  // taken off here, although they do bound the plot area used for point positions below.
  EXPECT_EQ(chart_send(h, kPixel, kPixelPlotCorner, 0), chart_pack(0, 0));
  const std::int64_t size = chart_send(h, kPixel, kPixelPlotSize, 0);
  EXPECT_EQ(chart_low(size), 400);
  EXPECT_EQ(chart_high(size), 300);
  // Left, right, top, bottom. They give the plot area below: x from 60 to 400 - 20 = 380, y from
  // 40 to 300 - 50 = 250. Sending -1 asks for a margin without setting it.
  const int margins[4] = {60, 20, 40, 50};
  for (int side = 0; side < 4; ++side) EXPECT_EQ(chart_send(h, kMargin, side, -1), margins[side]);
  // Plot area x 60..380, y 40..250; x 1..3 (the points), y 0..4 (the axis).
  // Point 1 (x 2, y 2): 60 + 1/2 * 320 = 220, 250 - 2/4 * 210 = 145.
  const std::int64_t pixel = chart_send(h, kPixel, kPixelPoint, chart_pack(0, 1));
  EXPECT_EQ(chart_low(pixel), 220);
  EXPECT_EQ(chart_high(pixel), 145);
  double value = 1.0;  // 250 - 1/4 * 210 = 197.5, rounded away from zero
  EXPECT_EQ(chart_send(h, kPixel, kPixelValueY, &value), 198);
  // A margin set is answered back; the slot width is asked and set.
  chart_send(h, kMargin, 0, 80);
  EXPECT_EQ(chart_send(h, kMargin, 0, -1), 80);
  // Unset: (400 - 80 - 20) / (3 + 1) = 75.
  EXPECT_EQ(chart_send(h, kSlotWidth, 0, 1), 75);
  // The last argument tells the two uses apart: 1 asks, and 0 sets the width given before it. Once
  // set, 20 is answered in place of the computed 75.
  chart_send(h, kSlotWidth, 20, 0);
  EXPECT_EQ(chart_send(h, kSlotWidth, 0, 1), 20);
  EXPECT_EQ(f.record().slot_width, 20);
  // The marker size asked: 4 pixels until one is set; asking sets nothing.
  EXPECT_EQ(chart_send(h, kMarkerSize, 1, 0), 4);
  EXPECT_EQ(f.record().settings.count({kMarkerSize, 1}), 0u);
  chart_send(h, kMarkerSize, 0, 8);
  EXPECT_EQ(chart_send(h, kMarkerSize, 1, 0), 8);
  // No window, no drawing context.
  EXPECT_EQ(chart_send(h, kPixel, kPixelContext, 0), 0);
  EXPECT_EQ(chart_drawing_context(h), nullptr);
  chart_move(h, 10, 20, 200, 100);
  EXPECT_EQ(f.record().rect, (ChartRect{10, 20, 200, 100}));
  EXPECT_EQ(chart_high(chart_send(h, kPixel, kPixelPlotSize, 0)), 100);
}

// A record with every field set, and values that print awkwardly.
ChartRecord full_record() {
  ChartRecord r;
  r.style = 0x90404C08u;
  r.child_id = 57419;
  r.rect = {5, -6, 800, 600};
  // Sizes the block to 2 x 4 = 8 cells before the loop fills them. Cells run series by series, so
  // odd[0] to odd[3] are series 0 and odd[4] to odd[7] are series 1.
  r.y.resize(2, 4);
  r.y.open = true;
  // 0.1 + 0.2 needs 17 digits to read back the same, 1e-310 is a denormal, -0.0 has only its sign
  // to tell it from zero, and 1e308 is near the top of the double range.
  const double odd[] = {0.1 + 0.2, 1e-310, -0.0, kNoPoint, 1e308, -2.5e-7, 1.0 / 3.0, 123456789.125};
  for (int i = 0; i < 8; ++i) r.y.values[static_cast<std::size_t>(i)] = odd[i];
  r.x.resize(1, 3);
  r.x.values = {1.0, 2.0, 0.7};
  r.constants.entries = {1.0, -0.1};
  r.colours.open = true;
  r.colours.entries = {0xFFFFFF, 0x0000FF, 0};
  // The texts hold what a line-based file with quoted strings must escape or pass through: a line
  // break, quotes, a backslash, a tab and letters outside ASCII.
  r.titles = {{0, "Size of Eigenvalue"},
              {1, "y=0.00 + 2.00x -- r**2=1.000"},
              {2, "two\nlines \"quoted\" back\\slash\ttab"},
              {3, QString::fromUtf8("Größe ✓ 数")}};
  r.title_fonts = {{0, 0x109}, {2, 0x10E}, {4, 7}};
  r.legends = {{0, "V1"}, {1, " lead and trail "}};
  // The empty text is still an entry: key 69999 must come back and not be dropped as if no label
  // were set. The key is also above 65535.
  r.point_labels = {{0, " 1.0- 2.0"}, {69999, ""}};
  r.x_tick_labels = {{2, "3"}};
  r.readout = " Variable:      V1\nCase:           3\nValue:       2.500";
  r.axis = {{0, -3.6}, {1, 8.4}, {2, 1.2}, {5, 1.0}, {6, 0.0}, {7, 1.0}, {8, 0.2}};
  r.decimals = {{0, 0}, {2, 1}, {3, 1}};
  r.flags = {{0, 0x40001000}, {2, 0x100}};
  r.margins = {{0, 80}, {1, 40}};
  r.palette = {{60, 0x00FF8000u}};
  r.slot_width = 12;
  r.mouse_tracking = true;
  r.settings = {{{0x55, 0}, 0x4008}, {{0x1b, 0}, 0xFFFFFF}, {{0x61, 1}, 0x2C00000}};
  r.text_settings = {{{0x77, 3}, "odd = text"}};
  r.axis_labels = {{{0, "3"}, "V2"}, {{1, "2"}, ""}};
  // One of each kind, out of group order as a plot may add them.
  r.primitives = {
      {ChartPrimitive::kLine, 2, 0.1, 1.5, 2.25, -3.0, 0xFF0000u, ChartPrimitive::kNoFill, 0},
      {ChartPrimitive::kRectangle, 1, 1.0, 0.0, 2.0, 0.5, 0xFF0000u, 0xFFFF00u, 0},
      {ChartPrimitive::kDisc, 2, 3.0, 4.0, 0.0, 0.0, 0xFF0000u, ChartPrimitive::kNoFill, 4},
      {ChartPrimitive::kIcon, 3, 0.0, 0.0, 0.0, 0.0, 0u, ChartPrimitive::kNoFill, 290},
      {ChartPrimitive::kDragRectangle, 4, 30.0, 40.0, 10.0, 5.0, 0xFF0000u, ChartPrimitive::kNoFill, 0}};
  return r;
}

TEST(ChartBinding, PrimitivesAreReplacedByGroupAndPixelsMapBackToValues) {
  ChartFixture f(0x01C04D08u, 57410, 400, 300);
  const ChartHandle h = f.handle;
  send_one_to_three(h);
  // Plot area x 60..380 for x 1..3, y 40..250 for y 0..4 (as the pixel
  // test above): pixel (140, 197.5) is x 1 + 80/320 * 2 = 1.5, y 1.
  double x = 0.0, y = 0.0;
  ASSERT_TRUE(chart_value_of_pixel(h, 140.0, 197.5, &x, &y));
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 1.0);
  EXPECT_FALSE(chart_value_of_pixel(nullptr, 0.0, 0.0, &x, &y));

  ChartPrimitive line;
  line.x0 = 1.0, line.y0 = 1.0, line.x1 = 2.0, line.y1 = 3.0, line.colour = 0xFF0000u;
  ChartPrimitive disc;
  disc.kind = ChartPrimitive::kDisc, disc.x0 = 2.0, disc.y0 = 2.0, disc.size = 4;
  // The primitives are given without a group; the number passed here is the one stored, which the
  // check of group 2 below shows.
  chart_set_primitives(h, 1, {line, line});
  chart_set_primitives(h, 2, {disc});
  ASSERT_EQ(f.record().primitives.size(), 3u);
  EXPECT_EQ(f.record().primitives_of(1).size(), 2u);
  EXPECT_EQ(f.record().primitives_of(2).front().group, 2);
  // A group set again replaces only its own; an empty list removes it.
  chart_set_primitives(h, 1, {line});
  EXPECT_EQ(f.record().primitives_of(1).size(), 1u);
  EXPECT_EQ(f.record().primitives_of(2).size(), 1u);
  chart_set_primitives(h, 2, {});
  EXPECT_TRUE(f.record().primitives_of(2).empty());
  EXPECT_EQ(f.record().primitives.size(), 1u);
}

TEST(ChartBinding, ALabelNotificationTakesTheTextShownInstead) {
  // Answers a label notification from inside the callback. It reads the shown text and the packed
  // axis and index, and sends a read-out only for the label "3" on axis 1. notify_label returns
  // that read-out as the new text, or the old text when none was sent.
  struct Renamer : ChartParent {
    void chart_notification(ChartHandle chart, int, int code) override {
      // The destroy call at the end of the test reaches this parent too, and must not be taken for
      // a label.
      if (code != kNotifyLabelShown) return;
      QString text;
      chart_send(chart, kLabelShown, 0, &text);
      const std::int64_t hit = chart_send(chart, kHit, 0, 0);
      seen.push_back({chart_low(hit), chart_high(hit), text});
      if (chart_low(hit) == 1 && text == "3") chart_send(chart, kReadout, 0, "V2");
    }
    struct Seen {
      std::int32_t axis, index;
      QString text;
    };
    std::vector<Seen> seen;
  } parent;
  const ChartHandle h = chart_create(0x01C04D08u, -1, &parent, 0, 0, 400, 300, 0, 0, 57419);
  // Sets an event whose hit answer is (2, 7). The label notifications below put their own axis and
  // index in its place for a time, and this pair has to be back afterwards.
  h->set_event(5, 6, 2, 7);
  EXPECT_EQ(h->notify_label(0, 4, "3"), "3");  // the horizontal label stays
  EXPECT_EQ(h->notify_label(1, 2, "3"), "V2");
  ASSERT_EQ(parent.seen.size(), 2u);
  EXPECT_EQ(parent.seen[1].axis, 1);
  EXPECT_EQ(parent.seen[1].index, 2);
  EXPECT_EQ(parent.seen[1].text, "3");
  // The replacement is kept apart from the read-out; the event is as it was.
  EXPECT_EQ(h->record().axis_labels.at({1, "3"}), "V2");
  EXPECT_TRUE(h->record().readout.isEmpty());
  EXPECT_EQ(chart_send(h, kHit, 0, 0), chart_pack(2, 7));
  QString shown;
  chart_send(h, kLabelShown, 0, &shown);
  // The shown text exists only while a notification runs; asked outside one, it is empty.
  EXPECT_TRUE(shown.isEmpty());
  chart_destroy(h);
}

TEST(ChartFile, RoundTripGivesTheSameRecord) {
  const ChartRecord r = full_record();
  const QByteArray bytes = chart_file_bytes(r);
  EXPECT_TRUE(bytes.startsWith("ZAV chart file 1\n"));
  // Shortest round-trip texts (Python's repr(0.1 + 0.2) and repr(1e-310)).
  EXPECT_TRUE(bytes.contains("\nys 0 0.30000000000000004 1e-310 -0 3.4028234663852886e+38\nys 1 1e+308 "));
  EXPECT_TRUE(bytes.endsWith("end\n"));
  ChartRecord back;
  ASSERT_TRUE(parse_chart_file(bytes, &back));
  EXPECT_TRUE(back == r);
  for (std::size_t i = 0; i < r.y.values.size(); ++i) {
    EXPECT_EQ(bits(back.y.values[i]), bits(r.y.values[i])) << i;  // -0 and denormal too
  }
  EXPECT_EQ(back.titles.at(3), QString::fromUtf8("Größe ✓ 数"));
  EXPECT_EQ(back.titles.at(2), r.titles.at(2));
  // The empty record round-trips too.
  ChartRecord empty;
  // back still holds the full record here, so this also shows that parsing replaces the old
  // content: a title or label left over would make it differ from empty.
  ASSERT_TRUE(parse_chart_file(chart_file_bytes(empty), &back));
  EXPECT_TRUE(back == empty);
}

TEST(ChartFile, AHandWrittenFileReadsAsItsLinesSay) {
  // Written by hand so that the format is fixed apart from the writer; a change made to both
  // writer and parser could pass the round trip but fail here. The numbers are decimal: 29379848
  // is 0x01C04D08, and setting 105 0 128 is code 0x69, argument 0, value 0x80.
  const QByteArray file =
      "ZAV chart file 1\n"
      "style 29379848\n"
      "child 57410\n"
      "rect 0 0 800 600\n"
      "y 1 3 0\n"
      "ys 0 1 3.4028234663852886e+38 3\n"
      "title 0 \"V1\"\n"
      "title 2 \"Line\\nplot \\\"\xc3\xa9\\x09\"\n"
      "axis 1 3.5\n"
      "decimals 2 1\n"
      "setting 105 0 128\n"
      "end\n";
  ChartRecord r;
  ASSERT_TRUE(parse_chart_file(file, &r));
  EXPECT_EQ(r.style, 0x01C04D08u);
  EXPECT_EQ(r.child_id, 57410);
  EXPECT_EQ(r.rect, (ChartRect{0, 0, 800, 600}));
  EXPECT_EQ(r.y.series, 1);
  EXPECT_EQ(r.y.points, 3);
  EXPECT_EQ(r.y_value(0, 0), 1.0);
  EXPECT_EQ(bits(r.y_value(0, 1)), 0x47EFFFFFE0000000ull);
  EXPECT_EQ(r.y_value(0, 2), 3.0);
  // The file has no x line, so the X block stays empty. In the same way slot_width, checked last,
  // keeps the -1 of a record that was given none.
  EXPECT_EQ(r.x.series, 0);
  EXPECT_EQ(r.title(0), "V1");
  EXPECT_EQ(r.title(2), QString::fromUtf8("Line\nplot \"\xc3\xa9\t"));
  EXPECT_EQ(r.axis, (std::map<std::int32_t, double>{{1, 3.5}}));
  EXPECT_EQ(r.decimals.at(2), 1);
  EXPECT_EQ(r.settings.at({0x69, 0}), 0x80);
  EXPECT_EQ(r.slot_width, -1);
}

TEST(ChartFile, ExportThenImportThroughTheBinding) {
  QTemporaryDir dir;
  const QString path = dir.filePath("x.chf");
  ChartFixture saved(0x90404C08u, 57419, 800, 600);
  saved.handle->replace_content(full_record());
  ASSERT_EQ(chart_send(saved.handle, kExport, kExportChartFile, path), 1);
  // The opened file's window: its own style, child id and rectangle.
  ChartFixture opened(0x11804108u, 57410, 640, 480);
  ASSERT_EQ(chart_send(opened.handle, kImport, kExportChartFile, path), 1);
  // content_equal leaves out the child id and the rectangle, which belong to the window that
  // opened the file. The style does come from the file: 0x11804108 gives way to 0x90404C08.
  EXPECT_TRUE(opened.record().content_equal(saved.record()));
  EXPECT_EQ(opened.record().style, 0x90404C08u);
  EXPECT_EQ(opened.record().child_id, 57410);
  EXPECT_EQ(opened.record().rect, (ChartRect{0, 0, 640, 480}));
  EXPECT_FALSE(opened.record() == saved.record());  // child id and rectangle differ
}

TEST(ChartFile, AnotherFileIsRefusedAndTheChartStaysEmpty) {
  // In headless mode the refusal message goes to stderr, where the loop below captures it.
  set_headless(true);
  QTemporaryDir dir;
  QByteArray random(100, '\0');
  QRandomGenerator generator(55);
  for (char& c : random) c = static_cast<char>(generator.bounded(256));
  const QByteArray good = chart_file_bytes(full_record());
  QByteArray wrong_version = good;
  wrong_version.replace("ZAV chart file 1", "ZAV chart file 2");
  QByteArray short_row = good;
  // Takes one number out of the row for series 1, leaving three where the y line promises four.
  short_row.replace(" 1e+308", "");
  // Cutting 4 bytes removes the closing end line. The huge block asks for 4e18 cells, which has to
  // be refused and not allocated. The short primitive has eight numbers where nine fields are
  // needed, and the missing row announces two series but gives one.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"random", random},
      {"empty", QByteArray()},
      {"no end line", good.left(good.size() - 4)},
      {"after the end", good + "title 0 \"x\"\n"},
      {"other version", wrong_version},
      {"short series row", short_row},
      {"unknown field", QByteArray(kChartFileMagic) + "\ncolour 3\nend\n"},
      {"unterminated text", QByteArray(kChartFileMagic) + "\ntitle 0 \"open\nend\n"},
      {"huge block", QByteArray(kChartFileMagic) + "\ny 2000000000 2000000000 0\nend\n"},
      {"short primitive", QByteArray(kChartFileMagic) + "\nprimitive 0 1 2 3 4 5 6 7\nend\n"},
      {"axis label without its text", QByteArray(kChartFileMagic) + "\naxislabel 0 \"3\"\nend\n"},
      {"missing row", QByteArray(kChartFileMagic) + "\ny 2 1 0\nys 0 1\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath("y.chf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    // Closing writes out QFile's buffer; without it the import could read a shorter file and
    // refuse it for the wrong reason.
    file.close();
    ChartFixture f(0x11804108u);
    // Taken before the import, so that a parser which had already filled some fields before
    // reaching the bad line would be caught.
    const ChartRecord before = f.record();
    testing::internal::CaptureStderr();
    EXPECT_EQ(chart_send(f.handle, kImport, kExportChartFile, QString(path)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MSG -: Unexpected file format.\n");
    EXPECT_TRUE(f.record() == before);
  }
  ChartRecord untouched = full_record();
  EXPECT_FALSE(read_chart_file(dir.filePath("none.chf"), &untouched));
  EXPECT_TRUE(untouched == full_record());
}

TEST(ChartFile, AFailedExportLeavesTheOldFileUntouched) {
  QTemporaryDir dir;
  const QString path = dir.filePath("x.chf");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old bytes");
  }
  ChartFixture f;
  f.handle->replace_content(full_record());
  {
    // The limit ends with this block. 100 bytes leave room for the 9 old ones but not for the full
    // record, whose title and read-out texts alone are longer, so the export fails while writing.
    zav_fixture::FileSizeLimit limit(100);
    EXPECT_EQ(chart_send(f.handle, kExport, kExportChartFile, path), 0);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old bytes"));
  // Hidden files count too, so the one entry is x.chf itself and no temporary file is left.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  // No window: no picture to export.
  EXPECT_EQ(chart_send(f.handle, kExport, kExportSvg, dir.filePath("x.svg")), 0);
  EXPECT_EQ(chart_send(f.handle, kExport, kExportPng, dir.filePath("x.png")), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("x.svg")));
}

}  // namespace
