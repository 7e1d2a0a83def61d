#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

// The row of push buttons "Ok" and "Cancel" that ends a dialog; their clicked(bool)
// runs ok and cancel on the owner. The row is made without parent.
template <typename Owner> QWidget *OkCancelRow(Owner *owner, void (Owner::*ok)(), void (Owner::*cancel)())
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout();
    row->setLayout(layout);
    auto *okButton = new QPushButton("Ok");
    auto *cancelButton = new QPushButton("Cancel");
    layout->addWidget(okButton);
    layout->addWidget(cancelButton);
    QObject::connect(okButton, &QPushButton::clicked, owner, ok);
    QObject::connect(cancelButton, &QPushButton::clicked, owner, cancel);
    return row;
}
