/*
 * Colours script text one block at a time. The constructor fills an ordered list of pattern and
 * format pairs, and highlightBlock applies them in that order, so a later rule repaints what an
 * earlier one coloured. Multi-line comments go last, tracked from block to block through the block
 * state, because a single block's text cannot show that it began inside one.
 */
#include "interface/scripting/krzsyntaxhighlighter.h"

Highlighter::Highlighter(QTextDocument *parent) : QSyntaxHighlighter(parent)
{
    keywordFormat.setForeground(Qt::darkBlue);
    keywordFormat.setFontWeight(QFont::Bold);
    const char *keywords[] = {"char",     "class",    "const",     "double",   "enum",    "explicit", "friend",
                              "inline",   "int",      "long",      "namespace", "operator", "private", "protected",
                              "public",   "short",    "signals",   "signed",   "slots",   "static",   "struct",
                              "template", "typedef",  "typename",  "union",    "unsigned", "virtual", "void",
                              "volatile", "bool",     "float",     "Map",      "Table",   "Shapes",   "string"};
    for (const char *word : keywords) {
        // The word boundaries keep a keyword inside a longer name plain: "int" does not match in
        // "print".
        highlightingRules.append(
            {QRegularExpression(QStringLiteral("\\b") + QLatin1String(word) + QStringLiteral("\\b")), keywordFormat});
    }

    classFormat.setForeground(Qt::darkMagenta);
    classFormat.setFontWeight(QFont::Bold);
    highlightingRules.append({QRegularExpression(QStringLiteral("\\bQ[A-Za-z]+\\b")), classFormat});

    singleLineCommentFormat.setForeground(Qt::red);
    highlightingRules.append({QRegularExpression(QStringLiteral("//[^\n]*")), singleLineCommentFormat});

    quotationFormat.setForeground(Qt::darkGreen);
    highlightingRules.append({QRegularExpression(QStringLiteral("\".*\"")), quotationFormat});

    functionFormat.setFontItalic(true);
    functionFormat.setForeground(Qt::blue);
    // The lookahead requires the bracket but leaves it out of the match, so only the name is
    // formatted.
    highlightingRules.append({QRegularExpression(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()")), functionFormat});

    multiLineCommentFormat.setForeground(Qt::red);
    commentStartExpression = QRegularExpression(QStringLiteral("/\\*"));
    commentEndExpression = QRegularExpression(QStringLiteral("\\*/"));
}

void Highlighter::highlightBlock(const QString &text)
{
    for (const HighlightingRule &rule : highlightingRules) {
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }

    setCurrentBlockState(0);
    int startIndex = previousBlockState() == 1 ? 0 : text.indexOf(commentStartExpression);
    while (startIndex >= 0) {
        // From the start itself, so "/*/" opens and closes at once.
        const QRegularExpressionMatch match = commentEndExpression.match(text, startIndex);
        const int endIndex = match.hasMatch() ? match.capturedStart() : -1;
        int length = 0;
        if (endIndex == -1) {
            setCurrentBlockState(1);
            length = text.length() - startIndex;
        } else {
            length = endIndex - startIndex + match.capturedLength();
        }
        setFormat(startIndex, length, multiLineCommentFormat);
        startIndex = text.indexOf(commentStartExpression, startIndex + length);
    }
}
