#pragma once

#include "engine/api/plugins/plugin_facility.h"
#include "engine/api/plugins/plugin_names.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The platform's file-open dialog over the main window. It comes with the file drag and drop plugin.
class FileDialog : public PluginFacility {
public:
    static constexpr std::string_view kRegistrationName = kFileDialogFacility;
    static constexpr std::string_view kPublishedBy = kFileDropPlugin;

    // A choice of the dialog's file-type list: a label and extensions without the dot ("jpg"), matched in any
    // letter case.
    struct Filter {
        std::string label;
        std::vector<std::string> extensions;
    };
    struct Options {
        std::string title;           // empty: the platform's own
        std::vector<Filter> filters; // the first is selected; empty: every file
        bool multiple = false;       // several files at once
        std::string folder;          // where it opens; empty: the user's pictures folder
    };

    // Opens the dialog without blocking. `done` runs once on the UI thread with the chosen files' paths (UTF-8),
    // empty when the user cancelled or no dialog could be shown. A second call while a dialog is open answers
    // empty at once.
    virtual void openFiles(Options options, std::function<void(std::vector<std::string> paths)> done) = 0;
};

} // namespace engine
