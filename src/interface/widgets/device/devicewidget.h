#pragma once

#include <CL/opencl.hpp>
#include <QDialog>
#include <QList>
#include <QString>

class OpenGLCLManager;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The dialog in which the user picks the compute device: every device of every
// OpenCL platform, the properties of the selected one, and a button that stores
// the choice as PreferredGPUDevice and asks the manager for a restart. An entry
// reads platform name, two blanks, device name.
//
// The constructor throws the integer 1 when the OpenCL listing fails or finds no
// platform, after logging the failing call and "Error during search for OpenCL
// platform" at level 0. A platform without devices is passed over.
class DeviceWidget : public QDialog
{
    Q_OBJECT

public:
    explicit DeviceWidget(OpenGLCLManager *manager);

    // Describes the first device (per platform) whose entry text equals `text`;
    // empty when none does. OpenCL failures pass on as cl::Error.
    void SetInfoText(QString text);

    QComboBox *m_DeviceCB = nullptr;
    QGroupBox *m_MainWidget = nullptr;
    QVBoxLayout *m_MainLayout = nullptr;
    QList<cl::Platform> m_Platforms;
    QList<cl::Device> m_Devices;
    QGroupBox *m_DeviceInfoBox = nullptr;
    QVBoxLayout *m_DeviceInfoLayout = nullptr;
    QLabel *m_DeviceInfoText = nullptr;
    QToolButton *m_ApplyButton = nullptr;
    OpenGLCLManager *m_OpenGLCLManager = nullptr;

public slots:
    void OnIndexChanged(int);
    void OnApplyClicked(bool);
};
