# What whoever makes Twinlook's packages sets once for all of them: the
# Debian package (tools/package.sh) and the Windows zip and setup program
# (tools/windows.sh) are both configured with this file (cmake -C), so they
# show the same contact line in the information window. Empty: no contact,
# which the window says in plain text. A -D on the command line of
# tools/package.sh still overrides it there.
set(TWINLOOK_CONTACT "" CACHE STRING "Contact address shown in the information window" FORCE)
# The project's web page, for the setup program's entry in Apps & features
# (URLInfoAbout); empty: none. A contact that is a web or e-mail address is
# its HelpLink.
set(TWINLOOK_HOMEPAGE "" CACHE STRING "Web page of the project, for the Windows setup program" FORCE)
