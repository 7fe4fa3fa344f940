#pragma once
// The posting form (ui/dialogs/post_form.h) as the posting bridge's form, and the end of a run
// the idle loop sees told to it; the actions palette's posting item opens and closes it.
void InstallPostForm();
