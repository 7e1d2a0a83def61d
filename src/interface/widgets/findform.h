#pragma once

#include "interface/widgets/findreplaceform.h"

// The find and replace panel without its replace field and buttons.
class FindForm : public FindReplaceForm
{
    Q_OBJECT

public:
    explicit FindForm(QWidget *parent = nullptr) : FindReplaceForm(parent) { hideReplaceWidgets(); }
};
