// Small text routines shared by the command loop and the batch tools.
#pragma once

// Removes leading white space (shifting the text left) and trailing white space, in place.
void trimText(char* text);
