/* Resource ids of the skin images; shared by the resource script and the window definition. */
#pragma once

#define IDR_WINDOW_BACKGROUND 101
#define IDR_WIDE_BUTTON_1 111
#define IDR_WIDE_BUTTON_2 112
#define IDR_CLOSE_1 121
#define IDR_CLOSE_2 122
#define IDR_CLOSE_3 123
#define IDR_CHECK_1 131
#define IDR_CHECK_2 132
#define IDR_CHECK_3 133
#define IDR_CHECK_4 134
#define IDR_CHECK_5 135
#define IDR_CHECK_6 136
#define IDR_CHECK_7 137
#define IDR_CHECK_8 138
