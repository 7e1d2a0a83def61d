/*
 * Lays out a find and replace panel in two columns: the text fields, the error line and the option
 * boxes on the left, the buttons on the right. One call of setupUi must come before any use of the
 * members, since it is what gives the pointers their values. It names the widgets while creating
 * them, sets their texts through retranslateUi and finally connects the panel's slots by those
 * names. What the buttons do is left to the panel; the form sets only their first state.
 */
#pragma once

// The form of the find and replace panel, written in the shape the toolkit's
// form compiler gives: setupUi builds the widgets into the panel, retranslateUi
// sets every text. The form owns nothing; the panel's children are its widgets.

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// The members have no initial values, so reading one before setupUi has run is undefined. Qt's
// parent-child tree deletes the widgets, so code that holds this class must not delete them
// itself.
class Ui_FindReplaceForm
{
public:
    QGridLayout *gridLayout;
    QVBoxLayout *verticalLayout_5;
    QVBoxLayout *verticalLayout_2;
    QGridLayout *gridLayout_3;
    QLabel *label;
    QLineEdit *textToFind;
    QLabel *replaceLabel;
    QLineEdit *textToReplace;
    // Sits between the text fields and the option boxes and spans the left column.
    QLabel *errorLabel;
    QHBoxLayout *horizontalLayout;
    QGroupBox *groupBox;
    QVBoxLayout *verticalLayout_3;
    QRadioButton *downRadioButton;
    QRadioButton *upRadioButton;
    QGroupBox *groupBox_2;
    QVBoxLayout *verticalLayout_4;
    QCheckBox *caseCheckBox;
    QCheckBox *wholeCheckBox;
    QCheckBox *regexCheckBox;
    QVBoxLayout *verticalLayout;
    QPushButton *findButton;
    QPushButton *closeButton;
    QPushButton *replaceButton;
    QPushButton *replaceAllButton;
    QSpacerItem *verticalSpacer;

    // Expects a panel without a layout: Qt refuses to install a second one on the same widget. The
    // statement order matters too, because layouts, buddies and the tab order refer to widgets
    // created further up.
    void setupUi(QWidget *FindReplaceForm)
    {
        // A name the panel was given earlier is kept, so code that looks it up by that name still
        // finds it.
        if (FindReplaceForm->objectName().isEmpty()) {
            FindReplaceForm->setObjectName(QString::fromUtf8("FindReplaceForm"));
        }
        FindReplaceForm->resize(483, 288);
        // Constructed with the panel as parent, this becomes the panel's top layout. The layouts
        // made without a parent get their owner only when addLayout puts them into another one.
        gridLayout = new QGridLayout(FindReplaceForm);
        gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
        verticalLayout_5 = new QVBoxLayout();
        verticalLayout_5->setObjectName(QString::fromUtf8("verticalLayout_5"));
        verticalLayout_2 = new QVBoxLayout();
        verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
        gridLayout_3 = new QGridLayout();
        gridLayout_3->setObjectName(QString::fromUtf8("gridLayout_3"));
        label = new QLabel(FindReplaceForm);
        label->setObjectName(QString::fromUtf8("label"));
        // The four numbers are row, column, row span and column span: labels go in column 0, their
        // fields in column 1, with the search row above the replace row.
        gridLayout_3->addWidget(label, 0, 0, 1, 1);
        textToFind = new QLineEdit(FindReplaceForm);
        textToFind->setObjectName(QString::fromUtf8("textToFind"));
        gridLayout_3->addWidget(textToFind, 0, 1, 1, 1);
        replaceLabel = new QLabel(FindReplaceForm);
        replaceLabel->setObjectName(QString::fromUtf8("replaceLabel"));
        gridLayout_3->addWidget(replaceLabel, 1, 0, 1, 1);
        textToReplace = new QLineEdit(FindReplaceForm);
        textToReplace->setObjectName(QString::fromUtf8("textToReplace"));
        gridLayout_3->addWidget(textToReplace, 1, 1, 1, 1);
        verticalLayout_2->addLayout(gridLayout_3);
        verticalLayout_5->addLayout(verticalLayout_2);

        errorLabel = new QLabel(FindReplaceForm);
        errorLabel->setObjectName(QString::fromUtf8("errorLabel"));
        verticalLayout_5->addWidget(errorLabel);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
        groupBox = new QGroupBox(FindReplaceForm);
        groupBox->setObjectName(QString::fromUtf8("groupBox"));
        // Passing the group box makes this the box's own layout, so the buttons are arranged
        // inside its frame.
        verticalLayout_3 = new QVBoxLayout(groupBox);
        verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
        downRadioButton = new QRadioButton(groupBox);
        downRadioButton->setObjectName(QString::fromUtf8("downRadioButton"));
        // Radio buttons with the same parent exclude each other, so checking this one gives the
        // search a direction from the start, and choosing the other clears it.
        downRadioButton->setChecked(true);
        verticalLayout_3->addWidget(downRadioButton);
        upRadioButton = new QRadioButton(groupBox);
        upRadioButton->setObjectName(QString::fromUtf8("upRadioButton"));
        verticalLayout_3->addWidget(upRadioButton);
        horizontalLayout->addWidget(groupBox);

        groupBox_2 = new QGroupBox(FindReplaceForm);
        groupBox_2->setObjectName(QString::fromUtf8("groupBox_2"));
        verticalLayout_4 = new QVBoxLayout(groupBox_2);
        verticalLayout_4->setObjectName(QString::fromUtf8("verticalLayout_4"));
        // Check boxes are independent of each other, so every combination of the three options can
        // be chosen.
        caseCheckBox = new QCheckBox(groupBox_2);
        caseCheckBox->setObjectName(QString::fromUtf8("caseCheckBox"));
        verticalLayout_4->addWidget(caseCheckBox);
        wholeCheckBox = new QCheckBox(groupBox_2);
        wholeCheckBox->setObjectName(QString::fromUtf8("wholeCheckBox"));
        verticalLayout_4->addWidget(wholeCheckBox);
        regexCheckBox = new QCheckBox(groupBox_2);
        regexCheckBox->setObjectName(QString::fromUtf8("regexCheckBox"));
        verticalLayout_4->addWidget(regexCheckBox);
        horizontalLayout->addWidget(groupBox_2);
        verticalLayout_5->addLayout(horizontalLayout);

        gridLayout->addLayout(verticalLayout_5, 0, 0, 1, 1);

        verticalLayout = new QVBoxLayout();
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        // Only the left margin is set, to keep the buttons 10 pixels away from the fields; -1
        // leaves the other three at their defaults.
        verticalLayout->setContentsMargins(10, -1, -1, -1);
        findButton = new QPushButton(FindReplaceForm);
        findButton->setObjectName(QString::fromUtf8("findButton"));
        // This button and the two replace buttons start disabled, and nothing in the form enables
        // them: the code that uses the form has to. The close button works from the start.
        findButton->setEnabled(false);
        verticalLayout->addWidget(findButton);
        closeButton = new QPushButton(FindReplaceForm);
        closeButton->setObjectName(QString::fromUtf8("closeButton"));
        verticalLayout->addWidget(closeButton);
        replaceButton = new QPushButton(FindReplaceForm);
        replaceButton->setObjectName(QString::fromUtf8("replaceButton"));
        replaceButton->setEnabled(false);
        verticalLayout->addWidget(replaceButton);
        replaceAllButton = new QPushButton(FindReplaceForm);
        replaceAllButton->setObjectName(QString::fromUtf8("replaceAllButton"));
        replaceAllButton->setEnabled(false);
        verticalLayout->addWidget(replaceAllButton);
        // The spacer takes up the spare height below the buttons, so they stay together at the top
        // when the panel grows.
        verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(verticalSpacer);
        gridLayout->addLayout(verticalLayout, 0, 1, 1, 1);

        // A label cannot take the focus itself; its mnemonic goes to the buddy. Without these two
        // calls the letters marked in the label texts would lead nowhere.
        label->setBuddy(textToFind);
        replaceLabel->setBuddy(textToReplace);
        // Each call puts its second widget right after its first, so the calls form a chain and
        // must stay in this order. A new field needs a call in the middle and a change to the one
        // that follows it.
        QWidget::setTabOrder(textToFind, textToReplace);
        QWidget::setTabOrder(textToReplace, downRadioButton);
        QWidget::setTabOrder(downRadioButton, upRadioButton);
        QWidget::setTabOrder(upRadioButton, caseCheckBox);
        QWidget::setTabOrder(caseCheckBox, wholeCheckBox);
        QWidget::setTabOrder(wholeCheckBox, regexCheckBox);
        QWidget::setTabOrder(regexCheckBox, findButton);
        QWidget::setTabOrder(findButton, closeButton);

        // Runs once the widgets exist, because it dereferences nearly all of them without a check.
        retranslateUi(FindReplaceForm);
        // Qt looks in the panel for slots named on_, object name, underscore and signal, such as
        // on_findButton_clicked. The object names must be set by now, and renaming a widget
        // silently cuts such a connection.
        QMetaObject::connectSlotsByName(FindReplaceForm);
    }

    // Touches texts only, so it can be called again after a language change without disturbing
    // what the user typed or checked.
    void retranslateUi(QWidget *FindReplaceForm)
    {
        // The context and the English source text together are the key of the translation.
        // Changing either one makes the lookup miss, and the English text is shown.
        FindReplaceForm->setWindowTitle(QCoreApplication::translate("FindReplaceForm", "Form", nullptr));
        label->setText(QCoreApplication::translate("FindReplaceForm", "&Find:", nullptr));
        replaceLabel->setText(QCoreApplication::translate("FindReplaceForm", "R&eplace with:", nullptr));
        // This is only a filler text. A later call of retranslateUi puts it back over whatever
        // message the label shows at that time.
        errorLabel->setText(QCoreApplication::translate("FindReplaceForm", "errorLabel", nullptr));
        groupBox->setTitle(QCoreApplication::translate("FindReplaceForm", "D&irection", nullptr));
        downRadioButton->setText(QCoreApplication::translate("FindReplaceForm", "&Down", nullptr));
        upRadioButton->setText(QCoreApplication::translate("FindReplaceForm", "&Up", nullptr));
        groupBox_2->setTitle(QCoreApplication::translate("FindReplaceForm", "&Options", nullptr));
        caseCheckBox->setText(QCoreApplication::translate("FindReplaceForm", "&Case sensitive", nullptr));
        wholeCheckBox->setText(QCoreApplication::translate("FindReplaceForm", "&Whole words only", nullptr));
        // The whole rich text is one translation key, so an edit to its markup also needs an
        // update in the translation files.
        regexCheckBox->setToolTip(QCoreApplication::translate(
            "FindReplaceForm",
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
            "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
            "p, li { white-space: pre-wrap; }\n"
            "</style></head><body style=\" font-family:'Sans'; font-size:10pt; font-weight:400; font-style:normal;\">\n"
            "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
            "text-indent:0px;\">whether the text to search should be interpreted as a regular expression.</p>\n"
            "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; "
            "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"></p>\n"
            "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
            "text-indent:0px;\">You may want to take a look at the syntax of regular expressions:</p>\n"
            "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
            "text-indent:0px;\"><a href=\"https://doc.qt.io/qt-5/qregexp.html\"><span style=\" "
            "text-decoration: underline; color:#0000ff;\">https://doc.qt.io/qt-5/qregexp.html</span></a></p></body></html>",
            nullptr));
        regexCheckBox->setText(QCoreApplication::translate("FindReplaceForm", "R&egular Expression", nullptr));
        findButton->setText(QCoreApplication::translate("FindReplaceForm", "&Find", nullptr));
        closeButton->setText(QCoreApplication::translate("FindReplaceForm", "&Close", nullptr));
        replaceButton->setText(QCoreApplication::translate("FindReplaceForm", "&Replace", nullptr));
        replaceAllButton->setText(QCoreApplication::translate("FindReplaceForm", "Replace &All", nullptr));
    }
};

namespace Ui {
// Adds nothing to the base; it gives the form the name Ui::FindReplaceForm, under which a panel
// class can refer to it.
class FindReplaceForm : public Ui_FindReplaceForm
{
};
} // namespace Ui
