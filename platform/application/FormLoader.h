#pragma once

#include <QUiLoader>

// Reads a form's layout, creating the program's own controls for the classes
// the layout names.
class TFormLoader : public QUiLoader
{
public:
    using QUiLoader::QUiLoader;

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override;
};
