/*
 * Encodes mono float samples into a complete Ogg Vorbis stream in memory. The encoder is set up
 * for VBR, and the three header packets are flushed so that they fill pages of their own. The
 * samples then go in as 1024-sample chunks, and after each chunk drain turns the finished blocks
 * into packets and the full pages into bytes. A write of zero samples marks the end, a last flush
 * emits the partial page, and all state is cleared. Only a failed VBR setup gives an empty result.
 */
#include "tools/content/ContentAudioVorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace {
// Any constant will do; a random serial would make every run differ.
constexpr int kStreamSerial = 0x7475626C;

void appendPage(ByteBuffer& out, const ogg_page& page)
{
    // An Ogg page is its header followed by its body, two separate buffers that are copied here
    // one after the other.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

ByteBuffer encodeOggVorbis(const std::vector<float>& mono, int rate, float quality)
{
    ByteBuffer out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        // Nothing else has been initialised yet, so only info needs clearing.
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "tumblor-content");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kStreamSerial);

    ogg_packet header, headerComment, headerCode;
    // The identification, comment and setup packets must lead the stream in this order.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) // audio starts on a fresh page
        appendPage(out, page);

    // Each block the analyser releases is encoded, passed through the bitrate manager, and its
    // packets are paged. pageout emits only full pages, so the leftover data waits for the final
    // flush.
    auto drain = [&]() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    appendPage(out, page);
            }
        }
    };
    constexpr size_t kChunk = 1024;
    // 2500 samples, for example, go in as 1024, 1024 and 452; buffer[0] is the single channel.
    for (size_t pos = 0; pos < mono.size(); pos += kChunk) {
        const size_t n = std::min(kChunk, mono.size() - pos);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        std::memcpy(buffer[0], mono.data() + pos, n * sizeof(float));
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    // Once end of stream is signalled, the analyser releases the last blocks, which this drain
    // then encodes.
    vorbis_analysis_wrote(&dsp, 0); // end of stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
