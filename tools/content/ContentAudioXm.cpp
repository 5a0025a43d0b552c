/*
 * Serialises an XmModule into the bytes of an XM file. writeXm rejects any module that breaks a
 * format limit, then writes the fixed header and a 256-byte order table, every pattern in turn,
 * and then every instrument with its sample. All output goes through Writer, which appends
 * little-endian integers and zero-padded fixed-width text. A pattern's packed size is known only
 * after its cells are written, so a placeholder is written first and filled in later.
 */
#include "tools/content/ContentAudioXm.h"

#include <algorithm>

namespace {
class Writer {
public:
    ByteBuffer bytes;
    // Every value is little-endian, so u16(0x0104) gives the bytes 04 01.
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::string& s, size_t width)
    {
        // Longer text is cut at width, and shorter text is padded with zero bytes; text that fills
        // width exactly gets no terminator.
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void patchU16(size_t at, unsigned v)
    {
        bytes[at] = static_cast<uint8_t>(v & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
};

bool valid(const XmModule& m)
{
    // The checks match the widths of the fields written later: counts go into u16 fields and the
    // order table has 256 slots, while the orders must name existing patterns and the restart
    // point must name an existing order.
    if (m.channels < 1 || m.channels > 32 || m.orders.empty() || m.orders.size() > 256 ||
        m.patterns.empty() || m.patterns.size() > 256 || m.instruments.size() > 128 ||
        m.restart < 0 || static_cast<size_t>(m.restart) >= m.orders.size())
        return false;
    for (uint8_t o : m.orders)
        if (o >= m.patterns.size())
            return false;
    for (const XmPattern& p : m.patterns)
        if (p.rows < 1 || p.rows > 256 || p.channels != m.channels)
            return false;
    // The loop must lie inside the sample; with 1000 samples, a start of 900 and a length of 200
    // end at 1100, so the module is rejected.
    for (const XmInstrument& i : m.instruments)
        if (i.volumeEnvelope.size() > 12 ||
            (i.loop && (i.loopLength == 0 || i.loopStart + i.loopLength > i.sample.size())))
            return false;
    return true;
}

void writePattern(Writer& w, const XmPattern& p)
{
    w.u32(9); // header length, counting itself
    w.u8(0);  // packing type
    w.u16(static_cast<unsigned>(p.rows));
    // The packed size is not known yet, so its position is kept and a zero stands in until the
    // cells are written.
    const size_t sizeAt = w.bytes.size();
    w.u16(0);
    const size_t start = w.bytes.size();
    for (const XmCell& c : p.cells) {
        // Always the packed form: a flag byte (bit 7) naming the fields that follow.
        const unsigned flags = 0x80 | (c.note ? 1 : 0) | (c.instrument ? 2 : 0) |
            (c.volume ? 4 : 0) | (c.effect ? 8 : 0) | (c.param ? 16 : 0);
        w.u8(flags);
        if (c.note)
            w.u8(c.note);
        if (c.instrument)
            w.u8(c.instrument);
        if (c.volume)
            w.u8(c.volume);
        if (c.effect)
            w.u8(c.effect);
        if (c.param)
            w.u8(c.param);
    }
    // The size counts only the cell bytes written after the placeholder.
    w.patchU16(sizeAt, static_cast<unsigned>(w.bytes.size() - start));
}

void writeInstrument(Writer& w, const XmInstrument& ins)
{
    // The fields written from here up to the reserved bytes add up to 263 bytes: 4 + 22 + 1 + 2 +
    // 4 + 96 + 48 + 48 + 11 + 4 + 2 + 22 - 1.
    w.u32(263); // instrument header size, counting itself
    w.text(ins.name, 22);
    w.u8(0);     // type
    w.u16(1);    // one sample
    w.u32(40);   // sample header size
    w.zeros(96); // every note plays sample 0
    // All 12 envelope slots are always written, with unused ones as zero; the count byte below
    // says how many are in use.
    for (size_t i = 0; i < 12; ++i) {
        const XmEnvelopePoint p =
            i < ins.volumeEnvelope.size() ? ins.volumeEnvelope[i] : XmEnvelopePoint{};
        w.u16(p.tick);
        w.u16(p.value);
    }
    w.zeros(48); // no panning envelope
    w.u8(static_cast<unsigned>(ins.volumeEnvelope.size()));
    w.u8(0);
    w.u8(ins.sustainPoint >= 0 ? static_cast<unsigned>(ins.sustainPoint) : 0);
    w.u8(0); // volume loop start, end
    w.u8(0);
    w.zeros(3); // panning sustain, loop start, loop end
    const bool envelope = !ins.volumeEnvelope.empty();
    // Bit 0 turns the volume envelope on, and bit 1 turns sustain on only when there is an
    // envelope and a sustain point.
    w.u8((envelope ? 1 : 0) | (envelope && ins.sustainPoint >= 0 ? 2 : 0));
    w.u8(0);    // panning envelope off
    w.zeros(4); // no auto-vibrato
    w.u16(ins.fadeout);
    w.zeros(22); // reserved

    // Sample header: lengths and loop in bytes (16-bit samples).
    w.u32(static_cast<uint32_t>(ins.sample.size() * 2));
    // Loop positions are converted from samples to bytes, like the length, because each sample
    // takes two bytes.
    w.u32(ins.loop ? ins.loopStart * 2 : 0);
    w.u32(ins.loop ? ins.loopLength * 2 : 0);
    // Values above 64 are clamped to 64.
    w.u8(ins.volume > 64 ? 64 : ins.volume);
    w.u8(static_cast<uint8_t>(ins.finetune));
    w.u8((ins.loop ? 1 : 0) | 0x10); // forward loop, 16-bit
    w.u8(128);                       // centre panning
    w.u8(static_cast<uint8_t>(ins.relativeNote));
    w.u8(0);
    w.text(ins.name, 22);
    // Sample data, delta-encoded.
    int16_t previous = 0;
    for (int16_t s : ins.sample) {
        // Each value is the difference from the previous sample, wrapping modulo 65536; samples
        // 100 then 90 are stored as 100 and 0xFFF6.
        w.u16(static_cast<uint16_t>(static_cast<uint16_t>(s) - static_cast<uint16_t>(previous)));
        previous = s;
    }
}
} // namespace

ByteBuffer writeXm(const XmModule& m)
{
    // A module that breaks a limit produces no partial file.
    if (!valid(m))
        return ByteBuffer();
    Writer w;
    w.text("Extended Module: ", 17);
    w.text(m.name, 20);
    w.u8(0x1A);
    w.text("tumblor-content", 20);
    w.u16(0x0104);
    w.u32(276); // header size from here: 4 + 16 + 256 order bytes
    w.u16(static_cast<unsigned>(m.orders.size()));
    w.u16(static_cast<unsigned>(m.restart));
    w.u16(static_cast<unsigned>(m.channels));
    w.u16(static_cast<unsigned>(m.patterns.size()));
    w.u16(static_cast<unsigned>(m.instruments.size()));
    w.u16(1); // linear frequency table
    w.u16(static_cast<unsigned>(m.speed));
    w.u16(static_cast<unsigned>(m.tempo));
    // The order table always has 256 slots, and slots past the song are zero.
    for (size_t i = 0; i < 256; ++i)
        w.u8(i < m.orders.size() ? m.orders[i] : 0);
    // All patterns come before all instruments in the file.
    for (const XmPattern& p : m.patterns)
        writePattern(w, p);
    for (const XmInstrument& i : m.instruments)
        writeInstrument(w, i);
    return w.bytes;
}
