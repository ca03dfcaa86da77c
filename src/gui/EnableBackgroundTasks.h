// gui/EnableBackgroundTasks.h
// An empty marker base of Control: it carries no data and no operations. Controls that hand
// work to other threads are held through shared pointers (Control derives from
// std::enable_shared_from_this for that); this marker only names the capability.
#pragma once

class EnableBackgroundTasks {};
