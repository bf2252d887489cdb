// Ids of the resources built into the executable (resources/app.rc).
#pragma once

#define IDI_APP 1
#define IDB_EMPTY_LIST 101
#define IDC_BLUE_ARROW 102
#define IDR_APP_ICON_FILE 103
#define IDB_JOIN_GROUP 104
#define IDR_THEME_ENGINE 201
#define IDR_THEME_DATA 202
