#pragma once

#include <angelscript.h>

#include <QString>
#include <QStringList>

// One script function with its descriptions from the description file, as
// the script tools receive it.
struct ScriptFunctionInfo
{
    // Set by the visual scripting tool for operators on base types.
    bool is_basetypeoperator = false;
    QString basetypeoperatorname;
    QString basetypeoperatorparametertype;
    QString basetypeoperatorreturntype;

    bool is_member = false;
    bool is_constructor = false;
    bool is_valueobjectconstructor = false;
    asITypeInfo *ObjectType = nullptr;
    QString ObjectName;
    asIScriptFunction *Function = nullptr;

    QString Description;
    // As written in the description file's header.
    QStringList ParameterTypes;
    QStringList Parameters;
    QStringList ParameterDescription;
    QString ReturnName;
    QString ReturnDescription;
};

// The lines of a description file, trimmed and cut at a first zero byte; an
// unreadable file gives none.
QStringList ReadFunctionDescriptionLines(const QString &path);
