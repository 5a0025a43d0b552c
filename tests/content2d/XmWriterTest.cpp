// The XM writer's layout, its refusals, and the tuning of the synthesised instruments.
#include "tools/content/ContentAudioMusic.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <sstream>

namespace {
uint32_t le32(const ByteBuffer& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

XmModule oneNote(const XmInstrument& instrument, uint8_t note)
{
    XmModule m;
    m.channels = 2;
    m.orders = {0};
    m.patterns.emplace_back(64, 2);
    m.patterns[0].at(0, 0) = XmCell{note, 1, xmVolume(64), 0, 0};
    m.instruments = {instrument};
    return m;
}
} // namespace

TEST(XmWriter, HeaderAndPatternLayout)
{
    const ByteBuffer b = writeXm(oneNote(makeMusicInstruments()[kBass - 1], xmNote(0, 4)));
    ASSERT_GT(b.size(), 400u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(b[58] | (b[59] << 8), 0x0104);
    EXPECT_EQ(le32(b, 60), 276u);          // header size counts itself and the order table
    EXPECT_EQ(le32(b, 336), 9u);           // first pattern header length
    EXPECT_EQ(b[341] | (b[342] << 8), 64); // rows
    const size_t packed = b[343] | (b[344] << 8);
    EXPECT_EQ(packed,
              64u * 2u + 3u); // a flag byte per cell; the note cell adds note, instrument, volume
    EXPECT_EQ(le32(b, 345 + packed), 263u); // instrument header size
}

TEST(XmWriter, RefusesModulesItCannotWrite)
{
    const XmInstrument bass = makeMusicInstruments()[kBass - 1];
    XmModule missingPattern = oneNote(bass, 49);
    missingPattern.orders = {0, 1};
    XmModule wrongWidth = oneNote(bass, 49);
    wrongWidth.patterns.emplace_back(64, 3);
    wrongWidth.orders = {0, 1};
    XmModule badLoop = oneNote(bass, 49);
    badLoop.instruments[0].loopLength = static_cast<uint32_t>(bass.sample.size()) + 1;
    XmModule noOrders = oneNote(bass, 49);
    noOrders.orders.clear();
    for (const XmModule* m : {&missingPattern, &wrongWidth, &badLoop, &noOrders})
        EXPECT_TRUE(writeXm(*m).empty());
}

// Frequency of the rendered note near the expected one: the autocorrelation peak over lags
// within half an octave of the expected period, measured from 0.3 s on.
double renderedPitch(const XmInstrument& instrument, uint8_t note, double expectedHz)
{
    std::ostringstream log;
    openmpt::module mod(writeXm(oneNote(instrument, note)), log);
    constexpr int rate = 48000;
    std::vector<float> left(rate), right(left.size());
    mod.read(rate, left.size(), left.data(), right.data());
    const size_t from = rate * 3 / 10, span = rate / 4;
    const int lo = static_cast<int>(rate / (expectedHz * 1.41)),
              hi = static_cast<int>(rate / (expectedHz / 1.41));
    double best = -1e9;
    int bestLag = 0;
    for (int lag = lo; lag <= hi; ++lag) {
        double sum = 0.0;
        for (size_t i = from; i < from + span; ++i)
            sum += static_cast<double>(left[i]) * left[i + lag];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag ? static_cast<double>(rate) / bestLag : 0.0;
}

TEST(XmWriter, InstrumentsPlayInTune)
{
    const std::vector<XmInstrument> instruments = makeMusicInstruments();
    const struct {
        int instrument;
        uint8_t note;
        double hz;
    } cases[] = {
        {kBass, xmNote(0, 4), 261.6}, {kBass, xmNote(9, 2), 110.0}, {kPad, xmNote(9, 4), 440.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(renderedPitch(instruments[c.instrument - 1], c.note, c.hz), c.hz, c.hz * 0.01)
            << "instrument " << c.instrument << " note " << int(c.note);
}
