#include "model/model.h"

#include <QCoreApplication>

KRZModel::KRZModel(OpenGLCLManager *manager, ParameterManager *parameters)
    : m_OpenGLCLManager(manager), m_ParameterManager(parameters)
{
}

KRZModel::~KRZModel() = default;

void KRZModel::InitModel() { m_KernelDir = QCoreApplication::applicationDirPath() + "/kernels/"; }

// No run exists yet: there is nothing to start, read back or free.
void KRZModel::OnStep() {}

void KRZModel::OnDraw() {}

void KRZModel::Destroy() {}
