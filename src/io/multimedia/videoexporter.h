#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QObject>
#include <QString>

struct AVOutputFormat;
struct AVFormatContext;
struct AVStream;
struct AVFrame;
struct AVCodec;
struct AVCodecContext;
struct SwsContext;

// Receives the text of every failure that VideoExportDebug reports, when set.
extern std::function<void(std::string)> ExtDebug;

// Reports an FFmpeg failure on standard output and in the log; never throws.
void VideoExportDebug(std::string message, int err);

// Encodes RGB frames into a raw H.264 (up to 1920 x 1080) or H.265 stream beside the
// program, then remuxes that stream into the container named by the output's extension.
class VideoCapture : public QObject
{
public:
    const AVOutputFormat *oformat = nullptr;
    AVFormatContext *ofctx = nullptr;
    AVStream *videoStream = nullptr;
    AVFrame *videoFrame = nullptr;
    const AVCodec *codec = nullptr;
    AVCodecContext *cctx = nullptr;
    SwsContext *swsCtx = nullptr;
    QString filename;
    QString filename_temp;
    int frameCounter = 0;
    int fps = 0;

    VideoCapture();
    ~VideoCapture() override;

    // bitrate is in bit/s. An odd width or height is refused before any file is touched.
    void Init(int width, int height, int fpsrate, int bitrate, QString infilename);
    // data: 8-bit RGB, rows top first, lineSize bytes apart. A negative lineSize means the
    // toolkit's 24-bit image rows: 3 x width rounded up to a multiple of 4.
    void AddFrame(uint8_t *data, int lineSize = -1);
    // With save false the recording is discarded: no output file is written.
    void Finish(bool save);
    void Free();

private:
    void Remux();
};

namespace VideoExport {

VideoCapture *Init(int width, int height, int fpsrate, int bitrate, QString filename);
void AddFrame(uint8_t *data, VideoCapture *capture, int lineSize = -1);
void Finish(VideoCapture *capture, bool save);

} // namespace VideoExport
