#pragma once

#include "branding/brand_dialog.h"

namespace glimra {

// The start-up question whether to make the program the default image viewer.
class DefaultViewerDialog : public BrandDialog {
    Q_OBJECT
public:
    explicit DefaultViewerDialog(QWidget* parent = nullptr);
};

} // namespace glimra
