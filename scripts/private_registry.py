"""The office server registered in a registry of a run's own (a benchmark's, a sweep's), never
the user's: the environment that its conversions run in."""
import os
import subprocess

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def registered_environment(folder, server):
    """os.environ with the registry's store files in `folder`, the server registered there,
    and no office pipe of the user's to attach to."""
    env = dict(os.environ)
    env["FOLIVEX_HKCR"] = os.path.join(folder, "HKEY_CLASSES_ROOT.reg")
    env["FOLIVEX_HKCU"] = os.path.join(folder, "HKEY_CURRENT_USER.reg")
    env.pop("FOLIVEX_OFFICE_PIPE", None)
    subprocess.run([os.path.join(TOP, "scripts", "register-office.sh"), server], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    return env
