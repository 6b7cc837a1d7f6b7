#include "kit/app/Log.h"

// Category names are "<subsystem>.<category>" so that QT_LOGGING_RULES can select them.
Q_LOGGING_CATEGORY(lcApp, "org.corvane.Corvane.app")
Q_LOGGING_CATEGORY(lcSession, "org.corvane.Corvane.session")
Q_LOGGING_CATEGORY(lcEngine, "org.corvane.Corvane.engine")
Q_LOGGING_CATEGORY(lcModels, "org.corvane.Corvane.models")
Q_LOGGING_CATEGORY(lcAccess, "org.corvane.Corvane.access")
Q_LOGGING_CATEGORY(lcStorage, "org.corvane.Corvane.storage")
Q_LOGGING_CATEGORY(lcLearning, "org.corvane.Corvane.learning")
Q_LOGGING_CATEGORY(lcShortcuts, "org.corvane.Corvane.shortcuts")
Q_LOGGING_CATEGORY(lcUpdates, "org.corvane.Corvane.updates")
