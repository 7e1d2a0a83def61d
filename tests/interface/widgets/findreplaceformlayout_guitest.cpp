/*
 * Checks the widget tree that Ui_FindReplaceForm::setupUi builds on a bare QWidget. Each test
 * makes its own widget, runs setupUi on it and reads the results through the public pointers of
 * the ui object. The cases cover names, size, start state and layout, then the keyboard path
 * through the controls, and finally the texts that retranslateUi writes over whatever was there
 * before.
 */
#include "interface/widgets/ui_findreplaceform.h"

#include <gtest/gtest.h>

TEST(FindReplaceFormLayout, SetupNamesSizesAndStartState)
{
    // Two runs: a widget without a name must be given "FindReplaceForm", while the preset name
    // "mine" must survive setupUi.
    for (const QString &name : {QString(), QString("mine")}) {
        SCOPED_TRACE(name.toStdString());
        QWidget w;
        w.setObjectName(name);
        Ui_FindReplaceForm ui;
        ui.setupUi(&w);
        EXPECT_EQ(w.objectName(), name.isEmpty() ? QString("FindReplaceForm") : name);
        EXPECT_EQ(w.size(), QSize(483, 288));
        EXPECT_EQ(w.layout(), ui.gridLayout);
        EXPECT_EQ(ui.gridLayout->objectName(), QString("gridLayout"));
        // Exactly one direction is preselected, so a search has a direction before the user
        // touches anything.
        EXPECT_TRUE(ui.downRadioButton->isChecked());
        EXPECT_FALSE(ui.upRadioButton->isChecked());
        for (QCheckBox *box : {ui.caseCheckBox, ui.wholeCheckBox, ui.regexCheckBox}) {
            EXPECT_FALSE(box->isChecked());
        }
        // With no text entered yet, the find and replace buttons start disabled and close is the
        // one button here that works.
        EXPECT_FALSE(ui.findButton->isEnabled());
        EXPECT_FALSE(ui.replaceButton->isEnabled());
        EXPECT_FALSE(ui.replaceAllButton->isEnabled());
        EXPECT_TRUE(ui.closeButton->isEnabled());
        // A buddy receives the focus when the label's mnemonic is pressed, so a wrong buddy would
        // send the user to the wrong field.
        EXPECT_EQ(ui.label->buddy(), ui.textToFind);
        EXPECT_EQ(ui.replaceLabel->buddy(), ui.textToReplace);
        // Radio buttons exclude each other among siblings of one parent, so the parent matters for
        // behaviour as well as for looks.
        EXPECT_EQ(ui.downRadioButton->parentWidget(), ui.groupBox);
        EXPECT_EQ(ui.regexCheckBox->parentWidget(), ui.groupBox_2);
        // Fields and options left, the button column right.
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // getItemPosition leaves its outputs alone for an index of -1. If verticalLayout were not
        // in the grid, column would keep its 0 and the next check would fail.
        ui.gridLayout->getItemPosition(ui.gridLayout->indexOf(ui.verticalLayout), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(column, 1);
        EXPECT_EQ(ui.verticalLayout->contentsMargins().left(), 10);
        // Index 4 is the fifth entry of the column. The expanding vertical policy lets the spacer
        // take up the spare height, so the buttons keep theirs when the form grows.
        EXPECT_EQ(ui.verticalLayout->itemAt(4)->spacerItem(), ui.verticalSpacer);
        EXPECT_EQ(ui.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    }
}

TEST(FindReplaceFormLayout, TabOrderEndsAtClose)
{
    QWidget w;
    Ui_FindReplaceForm ui;
    ui.setupUi(&w);
    const QWidget *chain[] = {ui.textToFind,    ui.textToReplace, ui.downRadioButton, ui.upRadioButton, ui.caseCheckBox,
                              ui.wholeCheckBox, ui.regexCheckBox, ui.findButton,      ui.closeButton};
    // Tab skips what takes no keyboard focus (layouts' group boxes, labels).
    auto nextTabStop = [](QWidget *from) {
        // The focus chain is a ring, so coming back to the start ends the loop even if nothing
        // else accepts Tab. Only the focus policy is tested, not whether a widget is enabled; that
        // is why findButton, disabled after setup, still counts as a stop.
        QWidget *w = from->nextInFocusChain();
        while (w != from && !(w->focusPolicy() & Qt::TabFocus)) {
            w = w->nextInFocusChain();
        }
        return w;
    };
    // Nine entries give eight neighbouring pairs, so i runs from 0 to 7. What follows closeButton
    // in the ring is not checked.
    for (size_t i = 0; i + 1 < sizeof(chain) / sizeof(chain[0]); ++i) {
        EXPECT_EQ(nextTabStop(const_cast<QWidget *>(chain[i])), chain[i + 1]) << i;
    }
}

TEST(FindReplaceFormLayout, RetranslateResetsEveryText)
{
    QWidget w;
    Ui_FindReplaceForm ui;
    ui.setupUi(&w);
    // Each row pairs a getter with a setter that overwrites the same text, plus the text expected
    // afterwards. The lambdas hold w and ui by reference and must not outlive them.
    const struct
    {
        std::function<QString()> get;
        std::function<void()> spoil;
        QString text;
    } cases[] = {
        {[&] { return w.windowTitle(); }, [&] { w.setWindowTitle("x"); }, "Form"},
        {[&] { return ui.label->text(); }, [&] { ui.label->setText("x"); }, "&Find:"},
        {[&] { return ui.replaceLabel->text(); }, [&] { ui.replaceLabel->setText("x"); }, "R&eplace with:"},
        {[&] { return ui.errorLabel->text(); }, [&] { ui.errorLabel->setText("x"); }, "errorLabel"},
        {[&] { return ui.groupBox->title(); }, [&] { ui.groupBox->setTitle("x"); }, "D&irection"},
        {[&] { return ui.downRadioButton->text(); }, [&] { ui.downRadioButton->setText("x"); }, "&Down"},
        {[&] { return ui.upRadioButton->text(); }, [&] { ui.upRadioButton->setText("x"); }, "&Up"},
        {[&] { return ui.groupBox_2->title(); }, [&] { ui.groupBox_2->setTitle("x"); }, "&Options"},
        {[&] { return ui.caseCheckBox->text(); }, [&] { ui.caseCheckBox->setText("x"); }, "&Case sensitive"},
        {[&] { return ui.wholeCheckBox->text(); }, [&] { ui.wholeCheckBox->setText("x"); }, "&Whole words only"},
        {[&] { return ui.regexCheckBox->text(); }, [&] { ui.regexCheckBox->setText("x"); }, "R&egular Expression"},
        {[&] { return ui.findButton->text(); }, [&] { ui.findButton->setText("x"); }, "&Find"},
        {[&] { return ui.closeButton->text(); }, [&] { ui.closeButton->setText("x"); }, "&Close"},
        {[&] { return ui.replaceButton->text(); }, [&] { ui.replaceButton->setText("x"); }, "&Replace"},
        {[&] { return ui.replaceAllButton->text(); }, [&] { ui.replaceAllButton->setText("x"); }, "Replace &All"},
    };
    // All texts are overwritten before the single retranslateUi call. Otherwise a text left over
    // from setupUi could pass even if retranslateUi skipped it.
    for (const auto &c : cases) {
        c.spoil();
    }
    ui.regexCheckBox->setToolTip("x");
    ui.retranslateUi(&w);
    for (const auto &c : cases) {
        EXPECT_EQ(c.get(), c.text);
    }
    // The tooltip is long rich text, so it is checked by fragments and stays out of the table of
    // exact matches.
    const QString tip = ui.regexCheckBox->toolTip();
    EXPECT_TRUE(tip.contains("whether the text to search should be interpreted as a regular expression."));
    EXPECT_TRUE(tip.contains("You may want to take a look at the syntax of regular expressions:"));
    EXPECT_TRUE(tip.contains("<a href=\"https://doc.qt.io/qt-5/qregexp.html\">"));
}
