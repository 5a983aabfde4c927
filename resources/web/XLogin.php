<?php
/*
    Harborline web control pages: the door to a control page.

    XLogin.php?PAGE=<page>.html serves the page: at once when password.conf
    lists no password for it, otherwise after the password was given (posted
    as "password"). Pages admitted are kept in the session under
    "XAdmittedPages", where the data pages look them up. The page is sent
    with a base address of the site's root, so that its style sheets, scripts
    and server pages resolve as they do from the root.
*/
declare(strict_types=1);

const PAGE_FOLDER = __DIR__ . '/..';
const PASSWORD_FILE = __DIR__ . '/../../conf/password.conf';

/** The page asked for, or null when the name is not that of a page file of the site. */
function requestedPage(): ?string
{
    $name = $_GET['PAGE'] ?? '';

    // Page files are named from letters, digits, "-", "_" and characters beyond ASCII.
    if (! is_string($name) || preg_match('/^(?:[A-Za-z0-9_\-]|[^\x00-\x7F])+\.html$/u', $name) !== 1)
        return null;

    $folder = realpath(PAGE_FOLDER);
    $file = realpath(PAGE_FOLDER . '/' . $name);

    if ($folder === false || $file === false || dirname($file) !== $folder || ! is_file($file))
        return null;

    return $name;
}

/** The page's password: "" when it has none, null when the password list cannot be read. */
function passwordOf(string $page): ?string
{
    if (! is_readable(PASSWORD_FILE))
        return null;

    $list = simplexml_load_file(PASSWORD_FILE, 'SimpleXMLElement', LIBXML_NONET);

    if ($list === false)
        return null;

    foreach ($list->PAGE as $entry)
        if ((string) $entry->PAGE_NAME === $page)
            return (string) $entry->PASSWORD;

    return '';
}

function answer(int $status, string $title, string $body): void
{
    http_response_code($status);
    header('Content-Type: text/html; charset=utf-8');
    header('Cache-Control: no-store');
    echo "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       . "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       . '<title>' . htmlspecialchars($title) . "</title>\n"
       . "<link rel=\"stylesheet\" href=\"../styles/XHome.css\" type=\"text/css\" />\n"
       . "</head>\n<body>\n<div class=\"XHeader\"><p>" . htmlspecialchars($title) . "</p></div>\n"
       . $body . "\n</body>\n</html>\n";
}

function askForPassword(string $page, bool $refused): void
{
    $target = 'XLogin.php?PAGE=' . rawurlencode($page);
    $shownName = htmlspecialchars(substr($page, 0, -strlen('.html')));

    answer($refused ? 403 : 200, 'Password', "<form class=\"XLoginForm\" method=\"post\" action=\""
        . htmlspecialchars($target) . "\">\n<p>The page " . $shownName . " is protected.</p>\n"
        . ($refused ? "<p class=\"XLoginError\">Wrong password, please try again.</p>\n" : '')
        . "<input type=\"password\" name=\"password\" autofocus autocomplete=\"current-password\">\n"
        . "<br><input type=\"submit\" value=\"Open\">\n"
        . "<p><a href=\"../index.html\">Home</a></p>\n</form>");
}

function servePage(string $page): void
{
    $text = file_get_contents(PAGE_FOLDER . '/' . $page);

    if ($text === false)
    {
        answer(500, 'Error', '<div class="XMessage"><p>The page cannot be read.</p></div>');
        return;
    }

    header('Content-Type: text/html; charset=utf-8');
    header('Cache-Control: no-store');
    echo preg_replace('/<head>/i', "<head>\n<base href=\"../\">", $text, 1);
}

session_set_cookie_params(['httponly' => true, 'samesite' => 'Strict']);
session_start();

$page = requestedPage();

if ($page === null)
{
    answer(404, 'Not found', '<div class="XMessage"><p>There is no such page.</p></div>');
    exit;
}

$password = passwordOf($page);

if ($password === null)
{
    answer(503, 'Error', '<div class="XMessage"><p>The page passwords cannot be read.</p></div>');
    exit;
}

$admitted = $password === '' || ! empty($_SESSION['XAdmittedPages'][$page]);

if (! $admitted && ($_SERVER['REQUEST_METHOD'] ?? '') === 'POST')
{
    $given = $_POST['password'] ?? '';
    $admitted = is_string($given) && hash_equals($password, $given);

    if (! $admitted)
    {
        askForPassword($page, true);
        exit;
    }

    session_regenerate_id(true);
}

if (! $admitted)
{
    askForPassword($page, false);
    exit;
}

$_SESSION['XAdmittedPages'][$page] = true;
session_write_close();
servePage($page);
