/*
 * Makes video frames that carry their own number and reads that number back after coding.
 * NumberedFrame paints the bands, ReadNumber recovers the number from a decoded frame's
 * brightness, and Decode takes a file through demuxer and decoder, storing one number and one
 * timestamp per frame. Painter and reader both derive the band width from kBits and put bit 0
 * leftmost, so they must change together.
 */
#pragma once

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace krztest {

// Eight bits hold 0 to 255; frame 256 paints no band and reads back as 0.
constexpr int kBits = 8;

// Frame n shows n in binary as kBits vertical bands (white = 1), which survives lossy coding.
inline QImage NumberedFrame(int width, int height, int n)
{
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(Qt::black);
    QPainter p(&img);
    const int band = width / kBits;
    for (int b = 0; b < kBits; ++b) {
        if ((n >> b) & 1) {
            p.fillRect(b * band, 0, band, height, Qt::white);
        }
    }
    return img;
}

inline int ReadNumber(const AVFrame *f)
{
    const int band = f->width / kBits;
    int n = 0;
    for (int b = 0; b < kBits; ++b) {
        long sum = 0;
        int count = 0;
        // Samples only the middle half of each band and of the height, away from edges that coding
        // blurs. With 40-pixel bands, band 1 covers x = 50 to 69.
        for (int y = f->height / 4; y < 3 * f->height / 4; y += 4) {
            const uint8_t *row = f->data[0] + static_cast<long>(y) * f->linesize[0];
            for (int x = b * band + band / 4; x < b * band + 3 * band / 4; ++x) {
                sum += row[x];
                ++count;
            }
        }
        // A frame under 16 pixels wide yields no samples, so its bits stay 0.
        if (count > 0 && sum / count > 128) {
            n |= 1 << b;
        }
    }
    return n;
}

struct Decoded
{
    bool opened = false;
    std::string format;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    std::vector<int> numbers;
    std::vector<int64_t> pts;
    double duration = 0.0;
};

// Reads a video back with libavformat and libavcodec and decodes every frame.
inline Decoded Decode(const QString &path, const std::function<void(const AVFrame *)> &perFrame = {})
{
    Decoded out;
    AVFormatContext *fmt = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&fmt, name.constData(), nullptr, nullptr) < 0) {
        return out;
    }
    if (avformat_find_stream_info(fmt, nullptr) < 0 || fmt->nb_streams < 1) {
        avformat_close_input(&fmt);
        return out;
    }
    out.opened = true;
    out.format = fmt->iformat->name;
    AVStream *st = fmt->streams[0];
    out.codec = st->codecpar->codec_id;
    out.width = st->codecpar->width;
    out.height = st->codecpar->height;
    // Stream duration counts in the stream's time_base, the container's fallback in AV_TIME_BASE
    // units; both become seconds.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        out.duration = st->duration * av_q2d(st->time_base);
    } else if (fmt->duration != AV_NOPTS_VALUE) {
        out.duration = fmt->duration / static_cast<double>(AV_TIME_BASE);
    }

    const AVCodec *dec = avcodec_find_decoder(st->codecpar->codec_id);
    AVCodecContext *ctx = avcodec_alloc_context3(dec);
    avcodec_parameters_to_context(ctx, st->codecpar);
    avcodec_open2(ctx, dec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    auto drain = [&]() {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            out.numbers.push_back(ReadNumber(frame));
            out.pts.push_back(frame->best_effort_timestamp);
            if (perFrame) {
                // The frame is unreferenced right after this call, so perFrame must copy whatever
                // it keeps.
                perFrame(frame);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == 0) {
            avcodec_send_packet(ctx, pkt);
            drain();
        }
        av_packet_unref(pkt);
    }
    // A null packet starts flushing; without it, frames the decoder still holds for reordering
    // would be missing from the result.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return out;
}

} // namespace krztest
