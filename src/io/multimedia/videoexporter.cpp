/*
 * Records RGB frames into a raw H.264 or H.265 stream in the application's folder and then
 * repackages that stream, without encoding again, into the container that the user's file name
 * asks for. The calls go Init, AddFrame for each picture, then Finish, which drains the encoder
 * and runs Remux if the video is to be saved. Open encoder and output contexts mark a running
 * recording: Free clears them after a failure or at the end, and AddFrame and Finish then return
 * at once. Failures are reported as messages, not as return values.
 */
#include "io/multimedia/videoexporter.h"

#include <cstdarg>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "common/error/krzerror.h"

// Optional extra receiver of the messages from VideoExportDebug; empty until someone assigns it.
std::function<void(std::string)> ExtDebug;

namespace {

// Drops FFmpeg's own log output, so its failures become visible only where the code here checks a
// result and reports it.
void avlog_cb(void *, int, const char *, va_list) {}

std::string Text(const QString &s) { return s.toStdString(); }

// FFmpeg takes file names as UTF-8 on Windows and as bytes elsewhere.
std::string NativeName(const QString &name)
{
#ifdef _WIN32
    return name.toUtf8().toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

// The wide string is needed on Windows, where a narrow one would be read in the system code page
// and not as UTF-8.
std::filesystem::path FsPath(const QString &name)
{
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

// A fresh, unique file beside the output with the output's extension, so that a failed
// remux never leaves a broken file under the user's name. It is created like any new file
// (the user's usual permissions), and exclusively, so no existing file is ever reused.
QString ReserveTempBeside(const QString &output, bool *ok)
{
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    // For "/v/run.a.mp4" the stem is "/v/run.a.", and the result looks like "/v/run.a.1k2x9z.mp4".
    // Staying in the same folder keeps the later rename within one file system.
    const QString stem = info.absolutePath() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral(".");
    // A name that is already taken fails to open and the next turn draws another number; the limit
    // ends the search when the folder refuses new files.
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        if (!suffix.isEmpty()) {
            name += QStringLiteral(".") + suffix;
        }
        QFile reserve(name);
        // Success leaves an empty file on disk, closed when reserve goes out of scope, which holds
        // the name until Remux opens it. From here on the caller has to rename or remove it.
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *ok = true;
            return name;
        }
        // Without the folder, no other name can succeed either.
        if (!QFileInfo(info.absolutePath()).isDir()) {
            break;
        }
    }
    *ok = false;
    return QString();
}

} // namespace

void VideoExportDebug(std::string message, int err)
{
    std::cout << message << " " << QString::number(err).toStdString() << std::endl;
    // Only negative values are FFmpeg error codes with a text. Callers pass 0 or 1 where a
    // function gave no code, and the message then stays as it is.
    if (err < 0) {
        // av_strerror cuts longer texts to fit and ends them with a zero, so at most 31 characters
        // are added.
        char text[32] = {0};
        av_strerror(err, text, sizeof(text));
        message += text;
    }
    std::cout << message << std::endl;
    AddMessage(QString::fromStdString(message), 0);
    // Calling an empty std::function throws, hence the test.
    if (ExtDebug) {
        ExtDebug(message);
    }
}

VideoCapture::VideoCapture() : QObject(nullptr)
{
    // FFmpeg 5 registers its formats and codecs by itself.
    av_log_set_callback(avlog_cb);
}

VideoCapture::~VideoCapture()
{
    // This only releases. Without a Finish before it, no trailer is written and no video appears
    // under the user's name.
    Free();
}

void VideoCapture::Init(int width, int height, int fpsrate, int bitrate, QString infilename)
{
    std::cout << "opening video " << Text(QString::number(width)) << "  " << Text(QString::number(height)) << " "
              << Text(QString::number(fpsrate)) << " " << Text(QString::number(bitrate)) << std::endl;
    filename = infilename;
    // Must be above 0, as 1/fps becomes the time base of the encoder and the streams: at 25, one
    // tick is 40 ms.
    fps = fpsrate;

    // Both encoders need sizes divisible by 2 for 4:2:0 chroma; without this check an odd
    // size only fails deep inside the encoder and the user gets no video and no word.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
        AddMessage(QStringLiteral("Can not record a video of ") + QString::number(width) + QStringLiteral(" x ") +
                       QString::number(height) + QStringLiteral(" pixels: width and height must be even"),
                   0);
        // No encoder exists yet, so the AddFrame and Finish calls that follow do nothing.
        return;
    }

    const QString dir = QCoreApplication::applicationDirPath();
    // Either limit is enough: 1920 x 1080 still gives H.264, while 1080 x 1920 gives H.265 because
    // of its height. The extension matters, since the format and through it the encoder are
    // derived from this name.
    if (width > 1920 || height > 1080) {
        filename_temp = dir + QStringLiteral("/tmp.h265");
    } else {
        filename_temp = dir + QStringLiteral("/tmp.h264");
    }
    const std::string tempName = NativeName(filename_temp);

    oformat = av_guess_format(nullptr, tempName.c_str(), nullptr);
    if (oformat == nullptr) {
        VideoExportDebug("Failed to define output format", 0);
        return;
    }

    avformat_alloc_output_context2(&ofctx, oformat, nullptr, tempName.c_str());
    if (ofctx == nullptr) {
        VideoExportDebug("Failed to allocate output context", 1);
        // Free copes with a half-built state, so each later failure in Init can leave through it,
        // whatever was created before.
        Free();
        return;
    }

    // Which encoders exist depends on how FFmpeg was built, so this can fail even though the
    // format is known.
    codec = avcodec_find_encoder(oformat->video_codec);
    if (codec == nullptr) {
        VideoExportDebug("Failed to find encoder", 0);
        Free();
        return;
    }

    videoStream = avformat_new_stream(ofctx, codec);
    if (videoStream == nullptr) {
        VideoExportDebug("Failed to create new stream", 0);
        Free();
        return;
    }

    cctx = avcodec_alloc_context3(codec);
    if (cctx == nullptr) {
        VideoExportDebug("Failed to allocate codec context", 0);
        Free();
        return;
    }

    AVCodecParameters *par = videoStream->codecpar;
    par->codec_id = oformat->video_codec;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->width = width;
    par->height = height;
    par->format = AV_PIX_FMT_YUV420P;
    // The caller's value is in bit/s already; FFmpeg's bit rate is 64 bits wide.
    par->bit_rate = static_cast<int64_t>(bitrate);
    // A request only: avformat_write_header may choose another time base. That is why packets are
    // rescaled from the encoder's base to the stream's before they are written.
    videoStream->time_base = AVRational{1, fps};

    avcodec_parameters_to_context(cctx, par);
    cctx->time_base = AVRational{1, fps};
    // The remux writes equal presentation and decoding timestamps, which is only right
    // when frames are never reordered.
    cctx->max_b_frames = 0;
    // At most 12 frames from one key frame to the next, so at 24 frames per second a player can
    // start at least every half second.
    cctx->gop_size = 12;
    av_opt_set(cctx, "preset", "ultrafast", 0);

    // Such formats keep the codec headers once, outside the packets. The encoder reads the flag
    // when it is opened, so it has to be set before avcodec_open2.
    if (oformat->flags & AVFMT_GLOBALHEADER) {
        cctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    avcodec_parameters_from_context(par, cctx);

    int ret = avcodec_open2(cctx, codec, nullptr);
    if (ret < 0) {
        VideoExportDebug("Failed to open codec ", ret);
        Free();
        return;
    }

    if (!(oformat->flags & AVFMT_NOFILE)) {
        ret = avio_open(&ofctx->pb, tempName.c_str(), AVIO_FLAG_WRITE);
        if (ret < 0) {
            VideoExportDebug("Failed to open file", ret);
            Free();
            return;
        }
    }

    // Has to succeed before the first packet is written; Finish writes the matching trailer.
    ret = avformat_write_header(ofctx, nullptr);
    if (ret < 0) {
        VideoExportDebug("Failed to write header", ret);
        Free();
        return;
    }

    av_dump_format(ofctx, 0, tempName.c_str(), 1);
}

void VideoCapture::AddFrame(uint8_t *data, int lineSize)
{
    // A failed Init or a finished capture holds no encoder.
    if (cctx == nullptr || ofctx == nullptr || data == nullptr) {
        return;
    }
    if (lineSize < 0) {
        // A negative lineSize means rows of 3 bytes per pixel, rounded up to a multiple of 4: a
        // width of 642 has 1926 bytes, and (1926 + 3) / 4 * 4 gives 1928.
        lineSize = ((cctx->width * 3 + 3) / 4) * 4;
    }

    int ret = 0;
    // One frame is allocated with the first picture and reused until Free. Its format and size
    // must be set before av_frame_get_buffer, which computes the planes from them.
    if (videoFrame == nullptr) {
        videoFrame = av_frame_alloc();
        if (videoFrame == nullptr) {
            VideoExportDebug("Failed to allocate picture", AVERROR(ENOMEM));
            return;
        }
        videoFrame->format = AV_PIX_FMT_YUV420P;
        videoFrame->width = cctx->width;
        videoFrame->height = cctx->height;
        ret = av_frame_get_buffer(videoFrame, 32);
        if (ret < 0) {
            VideoExportDebug("Failed to allocate picture", ret);
            // Resets the pointer to null, so the next call tries again and does not use a frame
            // without buffers.
            av_frame_free(&videoFrame);
            return;
        }
    }
    // Source and target have the same size; only the colour format changes. The converter is kept
    // for later frames.
    if (swsCtx == nullptr) {
        swsCtx = sws_getContext(cctx->width, cctx->height, AV_PIX_FMT_RGB24, cctx->width, cctx->height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (swsCtx == nullptr) {
            VideoExportDebug("Failed to create the colour converter", 0);
            return;
        }
    }

    // The encoder may still reference the previous frame's buffers.
    ret = av_frame_make_writable(videoFrame);
    if (ret < 0) {
        VideoExportDebug("Failed to allocate picture", ret);
        return;
    }

    const uint8_t *src[1] = {data};
    const int srcStride[1] = {lineSize};
    // Reads the encoder's full height from data, so the caller must supply that many rows of
    // lineSize bytes: 640 x 480 with 1920 bytes per row needs 921600 bytes.
    sws_scale(swsCtx, src, srcStride, 0, cctx->height, videoFrame->data, videoFrame->linesize);

    // Counted in ticks of 1/fps, so at 25 frames per second frame 50 stands at 2 seconds. The
    // counter moves on before the send, so a frame the encoder refuses does not leave its time
    // stamp to the next one.
    videoFrame->pts = frameCounter;
    frameCounter++;

    ret = avcodec_send_frame(cctx, videoFrame);
    if (ret < 0) {
        VideoExportDebug("Failed to send frame", ret);
        return;
    }

    AVPacket *pkt = av_packet_alloc();
    if (pkt == nullptr) {
        return;
    }
    // The encoder may hold frames back and have no packet yet, which is no error here. Finish
    // collects what is left.
    if (avcodec_receive_packet(cctx, pkt) == 0) {
        pkt->flags |= AV_PKT_FLAG_KEY;
        pkt->stream_index = videoStream->index;
        av_packet_rescale_ts(pkt, cctx->time_base, videoStream->time_base);
        av_interleaved_write_frame(ofctx, pkt);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
}

void VideoCapture::Finish(bool save)
{
    // Nothing to finish without an open encoder; in particular a temporary stream left by an
    // earlier recording is never remuxed under this capture's name.
    if (cctx == nullptr || ofctx == nullptr) {
        return;
    }

    std::cout << "save video file to " << Text(filename) << std::endl;
    std::cout << 1 << std::endl;

    AVPacket *pkt = av_packet_alloc();
    while (pkt != nullptr) {
        // A null frame tells the encoder that no more pictures follow. Repeating it in later turns
        // changes nothing; the loop ends when the encoder has no packet left and returns a
        // negative value.
        avcodec_send_frame(cctx, nullptr);
        if (avcodec_receive_packet(cctx, pkt) < 0) {
            break;
        }
        pkt->stream_index = videoStream->index;
        av_packet_rescale_ts(pkt, cctx->time_base, videoStream->time_base);
        av_interleaved_write_frame(ofctx, pkt);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);

    std::cout << 2 << std::endl;
    // Comes after the last packet and before the file is closed, because the trailer is still
    // written through the open file.
    av_write_trailer(ofctx);

    if (!(oformat->flags & AVFMT_NOFILE)) {
        // Also sets pb to null, so Free does not close the file a second time.
        const int ret = avio_closep(&ofctx->pb);
        if (ret < 0) {
            VideoExportDebug("Failed to close file", ret);
        }
    }

    std::cout << 3 << std::endl;
    // The stream has to be complete and closed before Remux reads it. Free keeps both file names
    // and fps, which Remux still needs, and makes a second Finish return at once.
    Free();

    // Without save, the user's file is left untouched and the temporary stream stays on disk.
    if (save) {
        Remux();
    }
}

void VideoCapture::Remux()
{
    const std::string inName = NativeName(filename_temp);
    const std::string outName = NativeName(filename);

    AVFormatContext *ictx = nullptr;
    AVFormatContext *octx = nullptr;
    AVPacket *pkt = nullptr;
    bool outOpened = false;
    bool complete = false;
    QString partName;

    int ret = avformat_open_input(&ictx, inName.c_str(), nullptr, nullptr);
    if (ret < 0) {
        VideoExportDebug("Failed to open input file for remuxing", ret);
        // Nothing else is open yet, and avformat_open_input frees its context itself when it
        // fails.
        return;
    }

    // Runs once; each break leads to the shared cleanup below, where complete and partName decide
    // what happens to the new file.
    do {
        ret = avformat_find_stream_info(ictx, nullptr);
        if (ret < 0) {
            VideoExportDebug("Failed to retrieve input stream information", ret);
            break;
        }
        if (ictx->nb_streams < 1) {
            VideoExportDebug("Failed to retrieve input stream information", AVERROR_STREAM_NOT_FOUND);
            break;
        }

        // The container is chosen by the user's name; the bytes go to a file beside it.
        ret = avformat_alloc_output_context2(&octx, nullptr, nullptr, outName.c_str());
        if (ret != 0 || octx == nullptr) {
            VideoExportDebug("Failed to allocate output context", ret);
            break;
        }

        AVStream *ostream = avformat_new_stream(octx, nullptr);
        if (ostream == nullptr) {
            VideoExportDebug("Failed to allocate output video stream", 0);
            break;
        }
        // The temporary stream holds the one video stream that Init created, so index 0 is the
        // right one.
        AVStream *istream = ictx->streams[0];
        ostream->time_base = AVRational{1, fps};
        avcodec_parameters_copy(ostream->codecpar, istream->codecpar);
        // A codec tag belongs to its container. Zero lets the new muxer choose one that it
        // accepts.
        ostream->codecpar->codec_tag = 0;

        if (!(octx->oformat->flags & AVFMT_NOFILE)) {
            bool reserved = false;
            partName = ReserveTempBeside(filename, &reserved);
            if (!reserved) {
                partName.clear();
                VideoExportDebug("Failed to open output file",
                                 QFileInfo(QFileInfo(filename).absolutePath()).isDir() ? AVERROR(EACCES)
                                                                                        : AVERROR(ENOENT));
                break;
            }
            const std::string partNative = NativeName(partName);
            // Muxers that reopen their file use the context's own name.
            av_free(octx->url);
            // The context frees its url itself, so the name must be a copy from FFmpeg's
            // allocator.
            octx->url = av_strdup(partNative.c_str());
            ret = avio_open(&octx->pb, partNative.c_str(), AVIO_FLAG_WRITE);
            if (ret < 0) {
                VideoExportDebug("Failed to open output file", ret);
                // partName stays set, so the reserved file is removed at the end.
                break;
            }
            outOpened = true;
        }

        ret = avformat_write_header(octx, nullptr);
        if (ret < 0) {
            VideoExportDebug("Failed to write header to output file", ret);
            break;
        }

        pkt = av_packet_alloc();
        if (pkt == nullptr) {
            break;
        }
        bool muxed = true;
        int64_t total = 0;
        while (av_read_frame(ictx, pkt) >= 0) {
            // Packets get new time stamps from a running sum of durations, starting at 0, and do
            // not depend on any in the raw stream.
            pkt->stream_index = ostream->index;
            pkt->pts = total;
            pkt->dts = total;
            // Read only after avformat_write_header, which may have changed the output time base.
            // A duration of 48000 in ticks of 1/1200000 s becomes 512 in ticks of 1/12800 s; the
            // packets then start at 0, 512, 1024 and so on.
            pkt->duration = av_rescale_q(pkt->duration, istream->time_base, ostream->time_base);
            // The byte position in the old file means nothing in the new one; -1 marks it as
            // unknown.
            pkt->pos = -1;
            total += pkt->duration;
            ret = av_interleaved_write_frame(octx, pkt);
            av_packet_unref(pkt);
            if (ret < 0) {
                VideoExportDebug("Failed to mux packet", ret);
                muxed = false;
                break;
            }
        }
        if (!muxed) {
            break;
        }

        ret = av_write_trailer(octx);
        if (ret < 0) {
            VideoExportDebug("Failed to write trailer to output file", ret);
            break;
        }
        // Reached only with header, packets and trailer written, so a partial file does not
        // replace the user's earlier one.
        complete = true;
    } while (false);

    av_packet_free(&pkt);
    avformat_close_input(&ictx);
    if (outOpened) {
        // Closed before the context is freed, which does not close it, and before the rename,
        // which Windows refuses for an open file.
        avio_closep(&octx->pb);
    }
    if (octx != nullptr) {
        avformat_free_context(octx);
    }

    // Empty when no file was reserved, so there is nothing to rename or remove.
    if (partName.isEmpty()) {
        return;
    }
    if (complete) {
        // Overwriting keeps the permissions the user gave the earlier file.
        if (QFileInfo::exists(filename)) {
            QFile::setPermissions(partName, QFile::permissions(filename));
        }
        // Replaces an existing file of that name in one step.
        std::error_code ec;
        // The form with an error code does not throw, so a failed rename reaches the message and
        // the removal below, and an earlier file of the user stays in place.
        std::filesystem::rename(FsPath(partName), FsPath(filename), ec);
        if (!ec) {
            return;
        }
        VideoExportDebug("Failed to rename the output file", AVERROR(EIO));
    }
    QFile::remove(partName);
}

void VideoCapture::Free()
{
    // Each pointer is tested and ends up null, so Free can run in any state and more than once.
    if (videoFrame != nullptr) {
        av_frame_free(&videoFrame);
    }
    if (cctx != nullptr) {
        avcodec_free_context(&cctx);
    }
    if (ofctx != nullptr) {
        // A failure after the file was opened leaves it open.
        if (ofctx->pb != nullptr && oformat != nullptr && !(oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&ofctx->pb);
        }
        avformat_free_context(ofctx);
        ofctx = nullptr;
    }
    if (swsCtx != nullptr) {
        sws_freeContext(swsCtx);
        // Unlike the two free calls at the top, FFmpeg does not reset this pointer, nor the one
        // for ofctx, so both are cleared by hand.
        swsCtx = nullptr;
    }
    // The stream belonged to the output context and went with it. oformat and codec point to
    // FFmpeg's own static data and are not freed.
    videoStream = nullptr;
}

namespace VideoExport {

VideoCapture *Init(int width, int height, int fpsrate, int bitrate, QString filename)
{
    auto *capture = new VideoCapture();
    capture->Init(width, height, fpsrate, bitrate, filename);
    // Returned even when recording could not start; the other calls then do nothing. The caller
    // owns the object.
    return capture;
}

void AddFrame(uint8_t *data, VideoCapture *capture, int lineSize)
{
    if (capture != nullptr) {
        capture->AddFrame(data, lineSize);
    }
}

void Finish(VideoCapture *capture, bool save)
{
    // Null is accepted. The capture is not deleted here and still belongs to the caller.
    if (capture != nullptr) {
        capture->Finish(save);
    }
}

} // namespace VideoExport
