// Joins the collage's screens to each other and to the viewer: the viewer's collage button
// opens the photo picker, the picker's "拼图" opens the editor with the picks, and the
// editor's add button opens the picker again in add mode. Called once when the program
// starts; tests that drive one screen alone install their own stand-ins instead.
#pragma once

void installCollageScreens();
