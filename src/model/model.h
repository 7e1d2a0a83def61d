#pragma once

#include <QString>
#include <QThread>

class OpenGLCLManager;
class ParameterManager;

// The hazard model of a pass, bound to the pass's GPU runtime and parameter table.
class KRZModel : public QThread
{
    Q_OBJECT
public:
    KRZModel(OpenGLCLManager *manager, ParameterManager *parameters);
    ~KRZModel() override;

    void InitModel();
    // Frame hooks: render thread, GL context current, both GL locks held.
    void OnStep();
    void OnDraw();
    // End of a pass, GUI thread.
    void Destroy();

    QString m_KernelDir;

private:
    OpenGLCLManager *m_OpenGLCLManager = nullptr;
    ParameterManager *m_ParameterManager = nullptr;
};
