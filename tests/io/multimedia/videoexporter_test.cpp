/*
 * Records generated frames through VideoCapture and checks what lands on disk by decoding it
 * again. A run goes Init, one AddFrame per picture, then Finish, whose flag decides whether a
 * video is saved at the chosen path. The encoded frames first go to a raw stream with a fixed name
 * in the program's folder, so captures share that file and the fixture deletes it before a test.
 * Finished videos go to a temporary folder whose listing reveals stray files. Error reports arrive
 * through the ExtDebug hook and are collected for the checks.
 */
#include "io/multimedia/videoexporter.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include "common/error/krzerror.h"
#include "support/messagelog.h"
#include "support/videodecode.h"

using krztest::Decode;
using krztest::Decoded;
using krztest::NumberedFrame;

namespace {

std::string Num(int v) { return QString::number(v).toStdString(); }

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }
QString TempH264() { return ProgramFolder() + "/tmp.h264"; }
QString TempH265() { return ProgramFolder() + "/tmp.h265"; }

void RemoveTempStreams()
{
    QFile::remove(TempH264());
    QFile::remove(TempH265());
}

// Feeds frames numbered 0 to frames - 1 with AddFrame's default line size. Each image is gone
// after its pass, so AddFrame must be done with the pixels when it returns.
void Record(VideoCapture &cap, int width, int height, int frames)
{
    for (int i = 0; i < frames; ++i) {
        QImage img = NumberedFrame(width, height, i);
        cap.AddFrame(img.bits());
    }
}

// Hidden entries count too, so a leftover dot file fails a test that expects an empty folder.
QStringList Listing(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class VideoCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        RemoveTempStreams();
        krztest::EnsureLog();
        GetMessages();
        failures.clear();
        // The hook holds this fixture's address, which is why TearDown clears it before the
        // fixture goes away.
        ExtDebug = [this](std::string m) { failures.push_back(m); };
    }
    void TearDown() override { ExtDebug = nullptr; }

    QString Out(const QString &name) const { return tmp.path() + "/" + name; }

    QTemporaryDir tmp;
    std::vector<std::string> failures;
};

TEST_F(VideoCaptureTest, RecordedFramesPlayInOrderAtTheirRate)
{
    struct Case
    {
        int width;
        int height;
        int fps;
        int frames;
        const char *file;
        bool hevc;
        const char *format;
    };
    // The last three rows mark the codec limit: 1920 x 1080 is still expected as H.264, while two
    // more pixels in either direction, 1922 or 1082, call for HEVC and with it the other raw file
    // name.
    const Case cases[] = {
        {320, 240, 25, 20, "a.mp4", false, "mov,mp4,m4a,3gp,3g2,mj2"},
        {320, 240, 10, 20, "b.mp4", false, "mov,mp4,m4a,3gp,3g2,mj2"},
        {320, 240, 60, 20, "c.mp4", false, "mov,mp4,m4a,3gp,3g2,mj2"},
        {320, 240, 25, 20, "d.mkv", false, "matroska,webm"},
        {1920, 1080, 25, 3, "e.mp4", false, "mov,mp4,m4a,3gp,3g2,mj2"},
        {1922, 1080, 25, 3, "f.mp4", true, "mov,mp4,m4a,3gp,3g2,mj2"},
        {1920, 1082, 25, 3, "g.mp4", true, "mov,mp4,m4a,3gp,3g2,mj2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Num(c.width) + "x" + Num(c.height) + " at " + Num(c.fps) +
                     " fps, " + c.file);
        // A stream left by the previous case would otherwise distort the existence checks below.
        RemoveTempStreams();
        const QString out = Out(c.file);
        {
            VideoCapture cap;
            cap.Init(c.width, c.height, c.fps, 2000000, out);
            EXPECT_EQ(cap.filename_temp, c.hevc ? TempH265() : TempH264());
            Record(cap, c.width, c.height, c.frames);
            cap.Finish(true);
        }
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_TRUE(QFileInfo::exists(c.hevc ? TempH265() : TempH264()));
        EXPECT_FALSE(QFileInfo::exists(c.hevc ? TempH264() : TempH265()));

        const Decoded d = Decode(out);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.codec, c.hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        std::vector<int> expected;
        for (int i = 0; i < c.frames; ++i) {
            expected.push_back(i);
        }
        // The number drawn into each picture is read back after decoding, so a lost, repeated or
        // swapped frame changes the list.
        EXPECT_EQ(d.numbers, expected);
        for (size_t i = 1; i < d.pts.size(); ++i) {
            EXPECT_GT(d.pts[i], d.pts[i - 1]) << "frame " << i;
        }
        // 20 frames at 25 fps should last 0.8 s; the tolerance is one frame, here 0.04 s, plus a
        // little for rounding.
        const double want = static_cast<double>(c.frames) / c.fps;
        EXPECT_NEAR(d.duration, want, 1.0 / c.fps + 1e-6);
        // Only the chosen file appears beside the output.
        EXPECT_EQ(Listing(tmp.path()), QStringList{c.file});
        QFile::remove(out);
    }
}

TEST_F(VideoCaptureTest, OddSizeIsRefusedBeforeAnyFileIsTouched)
{
    struct Case
    {
        int width;
        int height;
    };
    for (const Case c : {Case{1921, 1080}, Case{1920, 1081}, Case{321, 240}}) {
        const QString size = QString::number(c.width) + " x " + QString::number(c.height);
        SCOPED_TRACE(size.toStdString());
        // The result is dropped: the messages that matter are those fetched after Init, which must
        // name the size, for example 1921 x 1080.
        GetMessages();
        const QString out = Out("odd.mp4");
        VideoCapture cap;
        cap.Init(c.width, c.height, 25, 2000000, out);

        EXPECT_FALSE(krztest::MessageTexts(GetMessages(), 0).filter(size).isEmpty());
        EXPECT_EQ(cap.cctx, nullptr);

        // A caller may go on as if Init had worked, so both calls must cope with a capture that
        // has no codec context.
        QImage img = NumberedFrame(c.width, c.height, 1);
        cap.AddFrame(img.bits(), img.bytesPerLine());
        cap.Finish(true);
        EXPECT_FALSE(QFileInfo::exists(TempH264()));
        EXPECT_FALSE(QFileInfo::exists(TempH265()));
        EXPECT_TRUE(Listing(tmp.path()).isEmpty());
    }
}

TEST_F(VideoCaptureTest, FinishAfterFailedInitDoesNotRemuxAnEarlierStream)
{
    {
        VideoCapture first;
        first.Init(320, 240, 25, 2000000, Out("first.mp4"));
        Record(first, 320, 240, 5);
        // Discarding keeps the raw file, so the next capture meets a stream under the shared name
        // that it did not write.
        first.Finish(false);
    }
    ASSERT_TRUE(QFileInfo::exists(TempH264()));
    VideoCapture odd;
    odd.Init(321, 240, 25, 2000000, Out("second.mp4"));
    // Finish must go by its own refused Init; going by the raw file's existence would turn the
    // first recording into second.mp4.
    odd.Finish(true);
    EXPECT_TRUE(Listing(tmp.path()).isEmpty());
}

TEST_F(VideoCaptureTest, UnknownExtensionReportsAndKeepsOnlyTheRawStream)
{
    const QString out = Out("clip.xyz");
    VideoCapture cap;
    cap.Init(320, 240, 25, 2000000, out);
    Record(cap, 320, 240, 5);
    cap.Finish(true);

    // The expected report is a fixed prefix with FFmpeg's own text for code -22 joined on without
    // a space, so that text is fetched here.
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(-22, text, sizeof(text));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front(), std::string("Failed to allocate output context") + text);
    EXPECT_TRUE(Listing(tmp.path()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(TempH264()));
    EXPECT_TRUE(Decode(TempH264()).opened);
}

TEST_F(VideoCaptureTest, EndingWithoutAFileLeavesTheFolderAsItWas)
{
    const QByteArray existing("an earlier video");
    struct Case
    {
        const char *name;
        int frames;
        bool save;
        bool preexisting;
    };
    // The first row does save, but without a frame there is nothing to write, so the old file must
    // survive as it does in a discarded take.
    const Case cases[] = {
        {"no frame, saved over an existing file", 0, true, true},
        {"five frames, discarded", 5, false, false},
        {"five frames, discarded over an existing file", 5, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Out("take.mp4");
        // The cases share one path, so each clears it and then recreates the old file if it needs
        // one.
        QFile::remove(out);
        if (c.preexisting) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(existing);
        }
        {
            VideoCapture cap;
            cap.Init(320, 240, 25, 2000000, out);
            Record(cap, 320, 240, c.frames);
            cap.Finish(c.save);
        }
        if (c.preexisting) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), existing);
            EXPECT_EQ(Listing(tmp.path()), QStringList{"take.mp4"});
        } else {
            EXPECT_TRUE(Listing(tmp.path()).isEmpty());
        }
    }
}

TEST_F(VideoCaptureTest, OutputHasTheUsualPermissions)
{
    // A new video gets what any new file there gets; an overwritten one keeps its own.
    QFile plain(Out("plain.bin"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // On Unix this depends on the umask, so it is measured on a plain file instead of being
    // written down.
    const QFile::Permissions usual = QFile::permissions(Out("plain.bin"));
    // Amounts to 0640 on Unix. Qt reports the current user's rights beside the owner's, so both
    // pairs are needed for the equality check.
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                   QFile::ReadGroup;

    struct Case
    {
        const char *name;
        bool preexisting;
    };
    for (const Case c : {Case{"new file", false}, Case{"over an existing file", true}}) {
        SCOPED_TRACE(c.name);
        const QString out = Out("perm.mp4");
        QFile::remove(out);
        if (c.preexisting) {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_TRUE(QFile::setPermissions(out, own));
        }
        {
            VideoCapture cap;
            cap.Init(320, 240, 25, 2000000, out);
            Record(cap, 320, 240, 3);
            cap.Finish(true);
        }
        ASSERT_TRUE(Decode(out).opened);
        EXPECT_EQ(QFile::permissions(out), c.preexisting ? own : usual);
    }
}

TEST_F(VideoCaptureTest, UseAfterFinishDoesNothing)
{
    const QString out = Out("once.mp4");
    VideoCapture cap;
    cap.Init(320, 240, 25, 2000000, out);
    Record(cap, 320, 240, 5);
    cap.Finish(true);
    ASSERT_TRUE(QFileInfo::exists(out));
    // With the video gone, an empty folder at the end shows that the later calls did not write it
    // again.
    ASSERT_TRUE(QFile::remove(out));

    QImage img = NumberedFrame(320, 240, 1);
    cap.AddFrame(img.bits());
    cap.Finish(true);
    cap.Finish(false);
    EXPECT_TRUE(Listing(tmp.path()).isEmpty());
}

// QImage pads rows to a multiple of 4 bytes: 322 pixels take 966 bytes but occupy 968, while 320
// pixels take 960 and need no padding. Reading the padded picture as 966-byte rows would start row
// 237 at a point 474 bytes too early, 2 for each row above it, and slant the stripes.
TEST_F(VideoCaptureTest, PaddedRowsAreNotSkewed)
{
    struct Case
    {
        int width;
        bool passBytesPerLine;
    };
    for (const Case c : {Case{322, false}, Case{322, true}, Case{320, false}}) {
        SCOPED_TRACE(Num(c.width) + (c.passBytesPerLine ? ", bytesPerLine()" : ", default line size"));
        const int height = 240;
        QImage img(c.width, height, QImage::Format_RGB888);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            // White bars cover x 40 to 79, 120 to 159 and so on, so the first change from dark to
            // light is at x = 40.
            for (int x = 40; x < c.width; x += 80) {
                p.fillRect(x, 0, 40, height, Qt::white);
            }
        }
        if (c.width == 322) {
            ASSERT_EQ(img.bytesPerLine(), 968);
        }
        const QString out = Out("stripes" + QString::number(c.width) + (c.passBytesPerLine ? "b" : "d") + ".mp4");
        VideoCaptureTest::failures.clear();
        {
            VideoCapture cap;
            cap.Init(c.width, height, 25, 2000000, out);
            for (int i = 0; i < 3; ++i) {
                if (c.passBytesPerLine) {
                    cap.AddFrame(img.bits(), img.bytesPerLine());
                } else {
                    cap.AddFrame(img.bits());
                }
            }
            cap.Finish(true);
        }
        int top = -1;
        int bottom = -1;
        Decode(out, [&](const AVFrame *f) {
            if (top >= 0) {
                return;
            }
            // Returns the first x where the first plane goes from below 128 to 128 or more, or -1
            // if it never does. Rows are located through linesize, which may be larger than the
            // width.
            auto edge = [&](int y) {
                const uint8_t *row = f->data[0] + static_cast<long>(y) * f->linesize[0];
                for (int x = 1; x < f->width; ++x) {
                    if (row[x - 1] < 128 && row[x] >= 128) {
                        return x;
                    }
                }
                return -1;
            };
            // Rows 2 and 237 of 240 lie far apart, so even a small shift per row adds up between
            // them.
            top = edge(2);
            bottom = edge(f->height - 3);
        });
        // Lossy coding may blur the edge, hence two pixels of leeway. A missing edge gives -1 and
        // fails here.
        EXPECT_NEAR(top, 40, 2);
        EXPECT_NEAR(bottom, top, 2);
    }
}

TEST_F(VideoCaptureTest, BitRateArgumentIsInBitsPerSecond)
{
    auto record = [&](int bitrate, const QString &name) {
        // The fixed seed gives both runs the same noise, which hardly compresses, so the bit rate
        // and not the picture decides the file size.
        std::mt19937 rng(1234);
        std::uniform_int_distribution<int> byte(0, 255);
        QImage img(320, 240, QImage::Format_RGB888);
        VideoCapture cap;
        cap.Init(320, 240, 25, bitrate, Out(name));
        for (int i = 0; i < 20; ++i) {
            for (int y = 0; y < img.height(); ++y) {
                uchar *row = img.scanLine(y);
                for (int x = 0; x < img.width() * 3; ++x) {
                    row[x] = static_cast<uchar>(byte(rng));
                }
            }
            cap.AddFrame(img.bits(), img.bytesPerLine());
        }
        cap.Finish(true);
        return QFileInfo(Out(name)).size();
    };
    // 20 frames at 25 fps are 0.8 s, so the budgets are about 200000 and 20000 bytes. Encoders can
    // miss such targets on short clips, so a factor of 3 is asked for instead of 10.
    const qint64 high = record(2000000, "high.mp4");
    const qint64 low = record(200000, "low.mp4");
    // A missing file has size 0, and 0 >= 3 * 0 would pass the next check.
    ASSERT_GT(low, 0);
    EXPECT_GE(high, 3 * low) << "high " << high << " low " << low;
    std::cout << "sizes: high " << high << " low " << low << std::endl;
}

TEST(VideoExportTest, WrappersDriveOneCapture)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString out = tmp.path() + "/w.mp4";
    VideoCapture *cap = VideoExport::Init(320, 240, 25, 2000000, out);
    ASSERT_NE(cap, nullptr);
    for (int i = 0; i < 4; ++i) {
        QImage img = NumberedFrame(320, 240, i);
        VideoExport::AddFrame(img.bits(), cap, img.bytesPerLine());
    }
    VideoExport::Finish(cap, true);
    // The caller owns what Init returned and deletes it itself, after Finish.
    delete cap;
    EXPECT_EQ(Decode(out).numbers, (std::vector<int>{0, 1, 2, 3}));
}

} // namespace
