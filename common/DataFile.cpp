/*
 * Converts data file images between plain and scrambled form, and reads or writes whole files.
 * applyMask xors each byte with the low byte of successive draws from a freshly seeded Mt19937, so
 * applying it twice restores the bytes. scrambleDataFile prepends a zero marker and masks the
 * rest; unscrambleDataFile strips the marker and masks again.
 */
#include "common/DataFile.h"

#include "common/Mt19937.h"

#include <cstdio>

namespace {
void applyMask(uint8_t* data, size_t size)
{
    Mt19937 rng(kDataFileSeed);
    for (size_t i = 0; i < size; ++i)
        data[i] ^= static_cast<uint8_t>(rng.next() & 0xffu);
}
} // namespace

ByteBuffer unscrambleDataFile(const ByteBuffer& bytes)
{
    // An empty image, or one whose first byte is not zero, is returned unchanged as plain. The
    // mask starts after the marker, so the byte after it meets the first draw.
    if (bytes.empty() || bytes[0] != 0)
        return bytes;
    ByteBuffer plain(bytes.begin() + 1, bytes.end());
    applyMask(plain.data(), plain.size());
    return plain;
}

ByteBuffer scrambleDataFile(const ByteBuffer& plain)
{
    ByteBuffer out;
    out.reserve(plain.size() + 1);
    out.push_back(0);
    out.insert(out.end(), plain.begin(), plain.end());
    applyMask(out.data() + 1, plain.size());
    return out;
}

bool readWholeFile(const std::string& path, ByteBuffer& out)
{
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    // A read error after some data still gives false, and out keeps what was read.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeWholeFile(const std::string& path, const ByteBuffer& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even when the write fell short, and either failure gives false.
    return std::fclose(f) == 0 && ok;
}
