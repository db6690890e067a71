#include "application/FormLoader.h"

#include <QHash>
#include <QWidget>

namespace {

// Filled while the program's statics are initialised, before main, so it is built on
// first use rather than in an order of its own.
QHash<QString, TFormLoader::Setup>& layouts()
{
    static QHash<QString, TFormLoader::Setup> registered;
    return registered;
}

} // namespace

bool TFormLoader::Register(const char* formClass, Setup setup)
{
    layouts().insert(QString::fromLatin1(formClass), setup);
    return true;
}

std::unique_ptr<QWidget> TFormLoader::Load(const QString& formClass)
{
    const Setup setup = layouts().value(formClass);
    if (!setup)
        return nullptr;
    auto design = std::make_unique<QWidget>();
    setup(design.get());
    return design;
}
