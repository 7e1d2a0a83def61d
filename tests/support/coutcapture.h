/*
 * Redirects std::cout by swapping its stream buffer for one that appends to a string under a
 * mutex, and puts the previous buffer back on destruction. Output through C stdio, such as printf,
 * bypasses that buffer and is not captured.
 */
#pragma once

#include <QString>

#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace krztest {

// Standard output into a text while it lives; other threads (a render loop)
// may write meanwhile.
class CoutCapture
{
public:
    CoutCapture() : m_Old(std::cout.rdbuf(&m_Buffer)) {}
    ~CoutCapture() { std::cout.rdbuf(m_Old); }
    CoutCapture(const CoutCapture &) = delete;
    CoutCapture &operator=(const CoutCapture &) = delete;

    std::string Text() const { return m_Buffer.Text(); }
    // Counts occurrences anywhere in the text, not whole lines, and overlapping ones too: "aa" is
    // found twice in "aaa".
    int Count(const char *line) const { return QString::fromStdString(Text()).count(line); }

private:
    class Buffer : public std::streambuf
    {
    public:
        std::string Text() const
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Text;
        }

    protected:
        int_type overflow(int_type c) override
        {
            // No put area is set, so single characters arrive here; eof stores nothing yet still
            // reports success.
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Text.push_back(traits_type::to_char_type(c));
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char *s, std::streamsize n) override
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Text.append(s, static_cast<size_t>(n));
            return n;
        }

    private:
        mutable std::mutex m_Mutex;
        std::string m_Text;
    };

    // Declared before m_Old, whose initializer hands this buffer to std::cout, so it must already
    // be constructed.
    Buffer m_Buffer;
    std::streambuf *m_Old;
};

} // namespace krztest
